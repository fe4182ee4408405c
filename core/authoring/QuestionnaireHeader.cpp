/*
 * Checks a questionnaire header in a fixed order and returns only the first fault, with its
 * message and the field to focus.
 */
#include "core/authoring/QuestionnaireHeader.h"

#include "core/AsciiText.h"
#include "core/authoring/AuthoringTexts.h"
#include "core/authoring/TextLimits.h"

namespace core::authoring {

std::optional<THeaderFault> CheckQuestionnaireHeader(const TQuestionnaireHeader& header, bool hasCategories) {
    if (!hasCategories) {
        return THeaderFault{"请先设置问卷类别", HeaderField::Category};
    }
    if (Trim(header.title).empty()) {
        return THeaderFault{"请输入问卷标题", HeaderField::Title};
    }
    if (!ReadNumber(header.score)) {
        return THeaderFault{"总分不是合法数字", HeaderField::Score};
    }
    const struct {
        const std::string& text;
        std::size_t limit;
        const char* label;
        HeaderField field;
    } texts[] = {{header.title, MaxTitleChars, "标题", HeaderField::Title},
                 {header.content, MaxHtmlChars, "说明", HeaderField::Content},
                 {header.evaluation, MaxHtmlChars, "答案", HeaderField::Evaluation}};
    for (const auto& text : texts) {
        // Lengths are measured after trimming, matching the trim the store applies when it saves.
        // The title is checked first, then the description, then the answer text.
        if (LongerThan(Trim(text.text), text.limit)) {
            return THeaderFault{
                std::string(text.label) + "不能超过 " + std::to_string(text.limit) + " 个字符", text.field};
        }
    }
    return std::nullopt;
}

}  // namespace core::authoring

#include "core/authoring/QuestionnaireHeader.h"

#include "core/TextHelpers.h"
#include "core/authoring/AuthoringTexts.h"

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
    return std::nullopt;
}

}  // namespace core::authoring

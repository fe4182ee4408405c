/*
 * Turns the editor's typed fields into question records, and checks them first. CheckQuestionInput
 * stops at the first fault, in the order of the editor's controls. It measures lengths on
 * StoredQuestion's output, so the limits apply to what the columns will hold. MemoryQuestion keeps
 * the texts as typed apart from line-break conversion. StoredQuestion starts from it and replaces
 * the texts with trimmed ones and the answer with the graded form.
 */
#include "core/authoring/QuestionInput.h"

#include <charconv>
#include <limits>

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/ListText.h"
#include "core/authoring/AuthoringTexts.h"
#include "core/authoring/ChoiceAnswer.h"
#include "core/authoring/TextLimits.h"

namespace core::authoring {

namespace {

// Question numbers are 32-bit in the records; a longer digit string is refused rather than cut.
std::optional<int> ReadQuestionNumber(const std::string& text) {
    // Whole string only: "12a" stops early and is refused, a leading '+' or a negative number is
    // refused, and "2147483648" is out of int range, so from_chars reports an error.
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 0) {
        return std::nullopt;
    }
    return number;
}

bool SubScoresAreNumbers(const std::string& subScore) {
    // Each piece between list separators must read as a number; one bad piece refuses the whole
    // field.
    for (const std::string& piece : SplitList(subScore, ListSeparator)) {
        if (!ReadNumber(piece)) {
            return false;
        }
    }
    return true;
}

std::size_t OptionCount(const std::string& content) {
    // Blank content counts as zero options rather than being passed to CountOptions.
    const std::string options = Trim(content);
    return options.empty() ? 0 : CountOptions(options);
}

TChoiceAnswer ReadAnswer(const TQuestionInput& input) {
    return ReadChoiceAnswer(input.answer, OptionCount(input.content), QuestionTypeCode(input.questionTypeId));
}

// The answer as the grader reads it; a text the check would refuse keeps the old upper-casing.
std::string GradedAnswer(const std::string& typed, const std::string& content, int questionTypeId) {
    const TChoiceAnswer answer =
        ReadChoiceAnswer(typed, OptionCount(content), QuestionTypeCode(questionTypeId));
    // On a fault, the typed text is stored through StoredAnswer instead of being dropped, so
    // building a stored record never fails here.
    return answer.fault ? StoredAnswer(typed) : answer.stored;
}

std::optional<TInputFault> TooLong(const std::string& text, std::size_t limit, const char* label,
                                   QuestionField field) {
    // The message names the limit it was given, e.g. "题目不能超过 N 个字符" with N the title limit.
    if (!LongerThan(text, limit)) {
        return std::nullopt;
    }
    return TInputFault{std::string(label) + "不能超过 " + std::to_string(limit) + " 个字符", field};
}

}  // namespace

std::optional<TInputFault> CheckQuestionInput(const TQuestionInput& input) {
    if (!input.hasTypes) {
        return TInputFault{"请先设置题型", QuestionField::QuestionType};
    }
    if (Trim(input.title).empty()) {
        return TInputFault{"请输入题目", QuestionField::Title};
    }
    const std::string sno = Trim(input.sno);
    if (sno.empty()) {
        return TInputFault{"请输入题号", QuestionField::SNO};
    }
    // Reached only with a non-blank number, so an empty field gets "请输入题号" and an unreadable or
    // oversized one gets "题号超出范围".
    if (!ReadQuestionNumber(sno)) {
        return TInputFault{"题号超出范围", QuestionField::SNO};
    }
    if (!ReadNumber(input.score)) {
        return TInputFault{"分值不是合法数字", QuestionField::Score};
    }
    const std::string subScore = Trim(input.subScore);
    if (!subScore.empty() && !SubScoresAreNumbers(subScore)) {
        return TInputFault{"附加分值含有非法数字", QuestionField::SubScore};
    }
    // Options are counted on the trimmed content and the type is looked up by id, so the answer's
    // letters must fit the options actually typed.
    if (const TChoiceAnswer answer = ReadAnswer(input); answer.fault) {
        return TInputFault{"答案有误：" + answer.fault->chinese, QuestionField::Answer};
    }
    // Lengths are measured after trimming and "<br>" conversion, since each line break grows into
    // "<br>" in the stored text.
    const TQuestion stored = StoredQuestion(input);
    if (auto fault = TooLong(stored.Title, MaxTitleChars, "题目", QuestionField::Title)) {
        return fault;
    }
    if (auto fault = TooLong(stored.Intro, MaxHtmlChars, "说明", QuestionField::Intro)) {
        return fault;
    }
    if (auto fault = TooLong(stored.Content, MaxHtmlChars, "选项", QuestionField::Content)) {
        return fault;
    }
    return TooLong(stored.SubScore, MaxSubScoreChars, "附加分值", QuestionField::SubScore);
}

TQuestion MemoryQuestion(const TQuestionInput& input) {
    TQuestion record;
    record.QuestionTypeID = input.questionTypeId;
    record.SpecialAnswer = input.specialAnswer ? 1 : 0;
    record.Title = input.title;
    record.Intro = BreaksToHtml(input.intro);
    record.Content = BreaksToHtml(input.content);
    record.Answer = RemoveBreaks(input.answer);
    record.MNO = input.partId;
    // The value_or fallbacks give 0 only for input that did not pass the check.
    record.SNO = ReadQuestionNumber(Trim(input.sno)).value_or(0);
    record.Score = ReadNumber(input.score).value_or(0);
    record.SubScore = input.subScore;
    record.Required = input.required;
    return record;
}

TQuestion StoredQuestion(const TQuestionInput& input) {
    TQuestion stored = MemoryQuestion(input);
    // The editor trims before it turns line breaks into "<br>", so outer line breaks vanish.
    stored.Title = Trim(input.title);
    stored.Intro = BreaksToHtml(Trim(input.intro));
    stored.Content = BreaksToHtml(Trim(input.content));
    // The answer is graded against the untrimmed content; OptionCount trims it itself.
    stored.Answer = GradedAnswer(input.answer, input.content, input.questionTypeId);
    stored.SubScore = Trim(input.subScore);
    return stored;
}

TQuestion StoredQuestion(const TQuestion& record) {
    TQuestion stored = record;
    stored.Title = Trim(record.Title);
    // The record's texts already hold "<br>", so they are only trimmed, not converted again.
    stored.Intro = Trim(record.Intro);
    stored.Content = Trim(record.Content);
    stored.Answer = GradedAnswer(record.Answer, record.Content, record.QuestionTypeID);
    stored.SubScore = Trim(record.SubScore);
    return stored;
}

}  // namespace core::authoring

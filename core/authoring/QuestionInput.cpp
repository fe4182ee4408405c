#include "core/authoring/QuestionInput.h"

#include <charconv>
#include <limits>

#include "core/TextHelpers.h"
#include "core/authoring/AuthoringTexts.h"

namespace core::authoring {

namespace {

// Question numbers are 32-bit in the records; a longer digit string is refused rather than cut.
std::optional<int> ReadQuestionNumber(const std::string& text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 0) {
        return std::nullopt;
    }
    return number;
}

bool SubScoresAreNumbers(const std::string& subScore) {
    for (const std::string& piece : SplitList(subScore, ListSeparator)) {
        if (!ReadNumber(piece)) {
            return false;
        }
    }
    return true;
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
    return std::nullopt;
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
    stored.Answer = StoredAnswer(input.answer);
    stored.SubScore = Trim(input.subScore);
    return stored;
}

TQuestion StoredQuestion(const TQuestion& record) {
    TQuestion stored = record;
    stored.Title = Trim(record.Title);
    stored.Intro = Trim(record.Intro);
    stored.Content = Trim(record.Content);
    stored.Answer = StoredAnswer(record.Answer);
    stored.SubScore = Trim(record.SubScore);
    return stored;
}

}  // namespace core::authoring

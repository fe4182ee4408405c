#include "web/AnswerGrader.h"

#include <stdexcept>

#include "core/Encodings.h"
#include "core/ListText.h"
#include "core/QuestionKinds.h"

namespace web {

namespace {

double ReadOneNumber(std::string_view text) {
    const core::TFArray numbers = core::ReadScores(text);
    if (numbers.size() != 1) {
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid floating point value");
    }
    return numbers.front();
}

}  // namespace

double TAnswerGrader::Grade(const TGradingRule& rule, std::string_view letters) {
    if (letters.empty()) {
        return 0;
    }
    switch (core::KindOf(rule.QuestionType).scoring) {
        case core::Scoring::None:
            return 0;
        case core::Scoring::Answer:
            return letters == rule.Answer ? rule.Score : 0;
        case core::Scoring::AnswerWithPartial:
            return GradeMultipleChoice(rule, letters);
        case core::Scoring::PerOption:
            return GradeSpecialSingleChoice(rule, letters);
    }
    return 0;
}

double TAnswerGrader::GradeSpecialSingleChoice(const TGradingRule& rule, std::string_view letters) {
    if (rule.SubScore.empty()) {
        return 0;
    }
    const core::TFArray scores = core::ReadScores(rule.SubScore);
    const int index = core::LetterIndex(letters);
    return index >= 0 && index < static_cast<int>(scores.size()) ? scores[index] : 0;
}

double TAnswerGrader::GradeMultipleChoice(const TGradingRule& rule, std::string_view letters) {
    // A letter holding the list separator is found inside any Answer of two or more letters and
    // would pass for a correct choice; a browser never sends one.
    for (const std::string& letter : core::ReadChoiceLetters(letters)) {
        if (letter.find(core::ListSeparator) != std::string::npos) {
            return 0;
        }
    }
    switch (core::JudgeMultipleChoice(letters, rule.Answer)) {
        case core::ChoiceVerdict::Correct:
            return rule.Score;
        case core::ChoiceVerdict::Partial:
            return ReadOneNumber(rule.SubScore);
        case core::ChoiceVerdict::Wrong:
            break;
    }
    return 0;
}

std::string TAnswerGrader::Mark(const TGradingRule& rule, double score) {
    if (!core::KindOf(rule.QuestionType).marked || rule.Score <= 0) {
        return {};
    }
    if (score == 0) {
        return "(<font color=red>×</font>)";
    }
    if (score < rule.Score) {
        return "(-)";
    }
    return "(<font color=green>√</font>)";
}

}  // namespace web

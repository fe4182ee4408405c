#include "web/AnswerGrader.h"

#include <stdexcept>

#include "core/Encodings.h"
#include "core/TextHelpers.h"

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

double TAnswerGrader::Grade(const TQuestion& question, std::string_view letters) {
    if (letters.empty()) {
        return 0;
    }
    switch (question.QuestionType) {
        case 1:
            return letters == question.Answer ? question.Score : 0;
        case 2:
            return GradeMultipleChoice(question, letters);
        case 3:
            return GradeSpecialSingleChoice(question, letters);
        default:
            return 0;
    }
}

double TAnswerGrader::GradeSpecialSingleChoice(const TQuestion& question, std::string_view letters) {
    if (question.SubScore.empty()) {
        return 0;
    }
    const core::TFArray scores = core::ReadScores(question.SubScore);
    const int index = core::LetterIndex(letters);
    return index >= 0 && index < static_cast<int>(scores.size()) ? scores[index] : 0;
}

double TAnswerGrader::GradeMultipleChoice(const TQuestion& question, std::string_view letters) {
    // A letter holding the list separator is found inside any Answer of two or more letters and
    // would pass for a correct choice; a browser never sends one.
    for (const std::string& letter : core::ReadChoiceLetters(letters)) {
        if (letter.find(core::ListSeparator) != std::string::npos) {
            return 0;
        }
    }
    switch (core::JudgeMultipleChoice(letters, question.Answer)) {
        case core::ChoiceVerdict::Correct:
            return question.Score;
        case core::ChoiceVerdict::Partial:
            return ReadOneNumber(question.SubScore);
        case core::ChoiceVerdict::Wrong:
            break;
    }
    return 0;
}

std::string TAnswerGrader::Mark(const TQuestion& question, double score) {
    if (question.QuestionType == 3 || question.Score <= 0) {
        return {};
    }
    if (score == 0) {
        return "(<font color=red>×</font>)";
    }
    if (score < question.Score) {
        return "(-)";
    }
    return "(<font color=green>√</font>)";
}

}  // namespace web

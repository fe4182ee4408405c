#include "web/AnswerGrader.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "core/TextHelpers.h"

namespace web {

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

double ReadOneNumber(std::string_view text) {
    const core::TFArray numbers = core::SplitToFloats(text, core::ListSeparator);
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
    const core::TFArray scores = core::SplitToFloats(question.SubScore, core::ListSeparator);
    const int index = core::LetterIndex(letters);
    return index >= 0 && index < static_cast<int>(scores.size()) ? scores[index] : 0;
}

double TAnswerGrader::GradeMultipleChoice(const TQuestion& question, std::string_view letters) {
    std::string asAnswer(letters);
    std::replace(asAnswer.begin(), asAnswer.end(), ',', core::ListSeparator);
    if (EqualIgnoringCase(asAnswer, question.Answer)) {
        return question.Score;
    }
    // Each chosen letter must be one of the correct letters, and each counts once: a crafted post
    // that repeats a letter ("A,A") or sends a separator as a letter must not reach full marks
    // through the count.
    const core::TSArray correct = core::SplitToStrings(question.Answer, core::ListSeparator);
    std::set<std::string> chosen;
    for (const std::string& letter : core::SplitToStrings(letters, ',')) {
        if (std::find(correct.begin(), correct.end(), letter) == correct.end()) {
            return 0;
        }
        chosen.insert(letter);
    }
    if (chosen.size() == correct.size()) {
        return question.Score;
    }
    return ReadOneNumber(question.SubScore);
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

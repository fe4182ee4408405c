/*
 * Scores the letters submitted for one question by the scoring kind of its question type, and
 * writes the right and wrong marks that go into a stored evaluation. WithMarkWords later finds
 * those same mark strings in stored text and adds words after them. Changing a bare mark therefore
 * stops evaluations stored with the old one from getting their words.
 */
#include "web/AnswerGrader.h"

#include <algorithm>
#include <stdexcept>

#include "core/Encodings.h"
#include "core/ListText.h"
#include "core/QuestionKinds.h"

namespace web {

namespace {

constexpr std::string_view WrongMark = "(<font color=red>×</font>)";
constexpr std::string_view RightMark = "(<font color=green>√</font>)";
constexpr std::string_view WrongMarkWorded = "(<font color=red>× 错误</font>)";
constexpr std::string_view RightMarkWorded = "(<font color=green>√ 正确</font>)";

// Throws unless ReadScores yields exactly one number, so a SubScore giving none or several fails
// instead of scoring.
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
    // The switch covers every Scoring value; the return after it is reached only for a value
    // outside the enum.
    switch (core::KindOf(rule.QuestionType).scoring) {
        case core::Scoring::None:
            return 0;
        case core::Scoring::Answer:
            // Letters must equal Answer exactly, with no trimming or case folding.
            return letters == rule.Answer ? rule.Score : 0;
        case core::Scoring::AnswerWithPartial:
            return GradeMultipleChoice(rule, letters);
        case core::Scoring::PerOption:
            return GradeSpecialSingleChoice(rule, letters);
    }
    return 0;
}

double TAnswerGrader::GradeSpecialSingleChoice(const TGradingRule& rule, std::string_view letters) {
    // SubScore holds one score per option, picked by the letter's index: with scores 2, 5, 1 and
    // an index of 1, the result is 5. An empty SubScore, a negative index or one past the list
    // scores 0.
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
            // Partial credit is the single number in SubScore, not a share of Score, so a SubScore
            // that does not read throws only when an answer is partial.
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
    // With Score 4: 0 gets the wrong mark, 2 gets "(-)", and 4 or more gets the right mark.
    if (score == 0) {
        return std::string(WrongMark);
    }
    if (score < rule.Score) {
        return "(-)";
    }
    return std::string(RightMark);
}

std::string TAnswerGrader::WithMarkWords(std::string_view evaluation) {
    // The marks hold markup, and everything a respondent typed is stored escaped, so only a mark
    // written by Mark can match.
    std::string shown;
    shown.reserve(evaluation.size() + evaluation.size() / 8);
    std::size_t from = 0;
    while (from < evaluation.size()) {
        const std::size_t wrong = evaluation.find(WrongMark, from);
        const std::size_t right = evaluation.find(RightMark, from);
        // npos is the largest size_t, so min takes whichever mark occurs first, and both missing
        // ends the loop.
        const std::size_t at = std::min(wrong, right);
        if (at == std::string_view::npos) {
            break;
        }
        shown.append(evaluation.substr(from, at - from));
        shown.append(at == wrong ? WrongMarkWorded : RightMarkWorded);
        from = at + (at == wrong ? WrongMark.size() : RightMark.size());
    }
    // Copies the rest after the last mark found, or the whole text when none was found.
    shown.append(evaluation.substr(std::min(from, evaluation.size())));
    return shown;
}

}  // namespace web

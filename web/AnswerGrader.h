#pragma once
// Grades the letters submitted for one question against its stored answer and scores.

#include <string>
#include <string_view>

#include "web/Question.h"

namespace web {

// What grading reads of a question; the texts belong to whoever holds the question.
struct TGradingRule {
    core::QuestionType QuestionType = core::QuestionType::Other;
    std::string_view Answer;
    double Score = 0;
    std::string_view SubScore;
};

class TAnswerGrader {
public:
    // The score of the submitted letters ("A" or, for multiple choice, "A,C" in received order).
    // Empty letters score 0. Throws std::invalid_argument when a SubScore number that is needed
    // does not read.
    static double Grade(const TGradingRule& rule, std::string_view letters);
    static double Grade(const TQuestion& question, std::string_view letters) {
        return Grade(RuleOf(question), letters);
    }

    // The right/wrong mark of the answer line; empty for a kind that is not marked and for a question
    // without a positive score.
    static std::string Mark(const TGradingRule& rule, double score);
    static std::string Mark(const TQuestion& question, double score) { return Mark(RuleOf(question), score); }

    // A stored evaluation as a page shows it: each right or wrong mark followed by "正确" or "错误",
    // so the result does not rest on the colour and the sign alone. Stored evaluations keep the bare
    // marks they were written with; the words are added only where a page shows one.
    static std::string WithMarkWords(std::string_view evaluation);

private:
    static TGradingRule RuleOf(const TQuestion& question) {
        return {question.QuestionType, question.Answer, question.Score, question.SubScore};
    }
    static double GradeSpecialSingleChoice(const TGradingRule& rule, std::string_view letters);
    static double GradeMultipleChoice(const TGradingRule& rule, std::string_view letters);
};

}  // namespace web

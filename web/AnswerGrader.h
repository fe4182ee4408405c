#pragma once
// Grades the letters submitted for one question against its stored answer and scores.

#include <string>
#include <string_view>

#include "web/Question.h"

namespace web {

class TAnswerGrader {
public:
    // The score of the submitted letters ("A" or, for multiple choice, "A,C" in received order).
    // Empty letters score 0. Throws std::invalid_argument when a SubScore number that is needed
    // does not read.
    static double Grade(const TQuestion& question, std::string_view letters);

    // The right/wrong mark of the answer line; empty for special single choice and for a question
    // without a positive score.
    static std::string Mark(const TQuestion& question, double score);

private:
    static double GradeSpecialSingleChoice(const TQuestion& question, std::string_view letters);
    static double GradeMultipleChoice(const TQuestion& question, std::string_view letters);
};

}  // namespace web

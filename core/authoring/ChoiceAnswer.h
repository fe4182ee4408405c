#pragma once
// The correct answer of a question as the administrator writes it, in the editor or in a
// questionnaire file, and the form the grader reads: letters of existing options, one at most for a
// single choice question, upper case, in option order, joined by the list separator ("A`C").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/QuestionKinds.h"

namespace core::authoring {

// One fault, in the command line's words and in the window's.
struct TFaultText {
    std::string english;
    std::string chinese;
};

struct TChoiceAnswer {
    std::string stored;               // the Answer column; empty for no answer
    std::optional<TFaultText> fault;  // set when the text is refused (stored is then empty)
};

// Reads a typed answer: letters separated by commas or by the list separator, blanks around them
// and line breaks ignored, either case. Only a kind with check boxes takes more than one letter;
// every letter must name one of `optionCount` options, each at most once.
TChoiceAnswer ReadChoiceAnswer(std::string_view typed, std::size_t optionCount, QuestionType type);

}  // namespace core::authoring

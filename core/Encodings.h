#pragma once
// The small lists kept in text columns: options, answers, score lists and free texts. Items are
// joined by the list separator (backtick); the letters of one multiple-choice answer by commas.

#include <string>
#include <string_view>

#include "core/ListText.h"

namespace core {

// These lists are split at every separator, quotes included: an option "I don't know" or a free
// text with an odd number of quotes is one item like any other.
// Options of Question.Content; an empty Content means no options.
TSArray ReadOptions(std::string_view content);
// ReadOptions(content).size(), without making the options.
std::size_t CountOptions(std::string_view content);
// Items of a stored list column (Answer, QuestionScore, SpecialAnswer of UserEvaluation).
TSArray ReadList(std::string_view column);
// Joins items with the list separator.
std::string JoinList(const TSArray& items);
// Joins numbers, each in its shortest decimal form, with the list separator.
std::string JoinScores(const TFArray& scores);
// Score list of SubScore; throws std::invalid_argument for an item that is not a number.
TFArray ReadScores(std::string_view subScore);

// Letters of one multiple-choice answer item ("A,C").
TSArray ReadChoiceLetters(std::string_view item);
std::string JoinChoiceLetters(const TSArray& letters);

// A free text ready to be stored as an item: list separators become blanks, outer blanks removed.
std::string CleanFreeText(std::string_view text);
// The SpecialAnswer column: empty when no item holds text, else the items joined.
std::string JoinFreeTexts(const TSArray& items);

enum class ChoiceVerdict { Correct, Partial, Wrong };
// Decides a multiple-choice item ("A,C") against the stored Answer ("A`C").
ChoiceVerdict JudgeMultipleChoice(std::string_view item, std::string_view answer);

// Required column: 1 an option must be chosen, 2 the free text, 3 both.
inline bool RequiresChoice(int required) {
    return required == 1 || required == 3;
}
inline bool RequiresFreeText(int required) {
    return required == 2 || required == 3;
}

}  // namespace core

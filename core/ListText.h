#pragma once
// The list encodings of text columns and settings: splitting with the quote rule, the stored lists
// of options, answers, scores and free texts, and the option letters. Stateless and safe on any
// thread.

#include <string>
#include <string_view>
#include <vector>

namespace core {

using TSArray = std::vector<std::string>;
using TFArray = std::vector<double>;

// The separator of option, answer, score and free-text lists in text columns (backtick).
inline constexpr char ListSeparator = '`';

// Splits text into items, appending them to `list`; returns the number of items appended.
// Quotes (" or ') open a stretch in which separators and line breaks do not end the item.
int SplitText(std::string_view text, std::string_view separators, std::string_view white, TSArray& list);

// Blank text gives an empty list; otherwise SplitText with the one separator.
TSArray SplitToStrings(std::string_view text, char separator);

// Like SplitToStrings, each item read as a number; an item that is not a number throws
// std::invalid_argument naming the item.
TFArray SplitToFloats(std::string_view text, char separator);

// Splits a stored list (the columns of options, answers, scores and free texts) at every
// separator, with no quote or line-break rule: items come back exactly as they were joined. Blank
// text gives an empty list; a trailing separator gives a last empty item.
TSArray SplitList(std::string_view text, char separator);
// How many items SplitList gives, without making them.
std::size_t CountListItems(std::string_view text, char separator);
// SplitList, each item read as a number; an item that is not a number throws std::invalid_argument.
TFArray SplitListToFloats(std::string_view text, char separator);

// "A".."Z" for 0..25, empty otherwise.
std::string OptionLetter(int index);
// 0..25 for "A".."Z" (either case); -1 for anything else.
int LetterIndex(std::string_view text);

}  // namespace core

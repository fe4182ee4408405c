#pragma once
// Numbers as text: the decimal number grammar of the stored lists, whole numbers and the plain
// decimal form numbers are written in. Stateless and safe on any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Whole text is a decimal number: leading blanks, optional sign, digits with optional "." part
// and optional exponent. "e5" counts (reads as 0); "", "-", "12 " do not.
bool IsNumber(std::string_view text);

// The value of a text IsNumber accepts, "." as the decimal separator whatever the locale; "e5", "."
// and the like read as 0. Any other text, or a value beyond a double, throws std::invalid_argument
// naming the text.
double ReadNumberItem(std::string_view text);

// The same value without throwing: nothing for a text IsNumber refuses or a value beyond a double
// (too large, or too small to be told from zero).
std::optional<double> ParseNumber(std::string_view text);

// The whole number a text holds: leading blanks, an optional sign, then digits only. "1.5", "1e2",
// "12 ", "+-1" and values beyond 64 bits give nothing.
std::optional<std::int64_t> ParseInteger(std::string_view text);

// The significant digits a number is written with: as many as a double always holds exactly, so
// sums such as 0.1 + 0.2 read "0.3".
inline constexpr int SignificantDigits = 15;
// Shortest decimal text of a number rounded to SignificantDigits, always as a plain decimal:
// "5" for 5.0, "2.5", "100000", "0.0001" (never an exponent, which the list readers refuse).
std::string FormatNumber(double value);

// A participation's total from the sum of its question scores. A question's own score may be
// negative (a special single choice whose option carries a penalty, typed in the editor or read
// from a quiz file's negative weight) and keeps its sign in the score items, so a penalty still
// lowers the total; but the total itself never goes below 0, as quiz systems grade.
inline double ParticipationTotal(double questionScoreSum) {
    return questionScoreSum < 0 ? 0.0 : questionScoreSum;
}

}  // namespace core

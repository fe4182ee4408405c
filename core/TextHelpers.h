#pragma once
// The shared text routines: number tests, splitting of the list encodings, placeholder
// replacement, option letters, date reading, IPv4 test and escaping. All work on UTF-8 text,
// stateless and safe on any thread.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

using TSArray = std::vector<std::string>;
using TFArray = std::vector<double>;

// The separator of option, answer, score and free-text lists in text columns (backtick).
inline constexpr char ListSeparator = '`';

// Whole text is a decimal number: leading blanks, optional sign, digits with optional "." part
// and optional exponent. "e5" counts (reads as 0); "", "-", "12 " do not.
bool IsNumber(std::string_view text);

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

// Replaces every occurrence of pattern, left to right without overlaps. An absent pattern
// leaves text unchanged.
void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement);

// The text between the first `start` (case-insensitive) and the next `end` after it.
std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end);

// "A".."Z" for 0..25, empty otherwise.
std::string OptionLetter(int index);
// 0..25 for "A".."Z" (either case); -1 for anything else.
int LetterIndex(std::string_view text);

// Reads "yyyy-mm-dd" with an optional " hh:nn:ss"; throws std::invalid_argument otherwise.
std::tm ParseDateTime(std::string_view text);
// The local time of a moment (thread-safe).
std::tm LocalTime(std::time_t time);
// Formats a local time as "yyyy-mm-dd hh:nn:ss", the stored date format.
std::string FormatDateTime(const std::tm& time);
// The current local time as "yyyy-mm-dd hh:nn:ss".
std::string NowText();

bool IsValidIPv4(std::string_view text);

// The whole number a text holds: leading blanks, an optional sign, then digits only. "1.5", "1e2",
// "12 ", "+-1" and values beyond 64 bits give nothing.
std::optional<std::int64_t> ParseInteger(std::string_view text);

// The ports a service may listen on.
inline constexpr int MinPort = 1;
inline constexpr int MaxPort = 65535;
// ParseInteger limited to MinPort..MaxPort; nothing for any other text.
std::optional<int> ParsePort(std::string_view text);

// ASCII letters lowered; every other byte (UTF-8 included) kept.
std::string LowerAscii(std::string_view text);
// Equal when compared with ASCII letters lowered.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Leading and trailing blanks and control characters removed.
std::string Trim(std::string_view text);

// Doubles every double quote, for text inside a double-quoted SQL literal.
std::string EscapeQuotes(std::string_view text);
// Backslash before every double quote, then CR LF replaced by "<br>".
std::string EscapeForScript(std::string_view text);
// Escapes & < > " ' for HTML text and attribute values.
std::string HtmlEscape(std::string_view text);

// Deletes every file in folder whose name matches the wildcard mask (* and ?); failures are ignored.
void DeleteFilesByMask(const std::string& folder, const std::string& mask);

struct RgbColor {
    int red = 0;
    int green = 0;
    int blue = 0;
};
// Hue, luminance, saturation on the 0..240 scale to RGB.
RgbColor HLSToRGB(int hue, int saturation, int luminance);

// The significant digits a number is written with: as many as a double always holds exactly, so
// sums such as 0.1 + 0.2 read "0.3".
inline constexpr int SignificantDigits = 15;
// Shortest decimal text of a number rounded to SignificantDigits, always as a plain decimal:
// "5" for 5.0, "2.5", "100000", "0.0001" (never an exponent, which the list readers refuse).
std::string FormatNumber(double value);

}  // namespace core

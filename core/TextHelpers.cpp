/*
 * Text, number, list, date and file helpers used across the program. Number reading and IsNumber
 * share one grammar (ScanNumber), and the case-insensitive search and compare fold ASCII letters
 * only. Date parsing also fills in the weekday and the day of the year. The file also escapes text
 * for SQL, script and HTML, converts HLS to RGB and writes numbers as plain decimals. No helper
 * keeps state between calls; only LocalTime, NowText and DeleteFilesByMask reach outside their
 * arguments, to the clock and the file system.
 */
#include "core/TextHelpers.h"

#include "core/Gbk.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace core {

namespace {

// Blanks and control characters, as a trim removes them (every byte up to the space).
inline bool IsBlankOrControl(unsigned char c) {
    // Bytes 0x80 and above are not blank, because the value is compared unsigned, so a GBK or
    // UTF-8 character is never trimmed or skipped.
    return c <= ' ';
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

inline char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// An empty text counts as blank too, which is why every split returns no items for "".
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsBlankOrControl(static_cast<unsigned char>(c)); });
}

// The parts of a text that passed the IsNumber grammar.
struct NumberParts {
    bool negative = false;
    bool hasMantissaDigits = false;
    std::string_view body;  // after the blanks and the sign
};

// Checks the IsNumber grammar; fills parts when it holds.
bool ScanNumber(std::string_view text, NumberParts& parts) {
    // Only leading spaces are skipped, not tabs, and nothing may follow the number: " -1.5e3"
    // passes, while "1.5 " and "1e" fail.
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        parts.negative = text[i] == '-';
        ++i;
    }
    const std::size_t bodyStart = i;
    if (i == n)
        return false;  // at least one more character after the sign
    // The mantissa may have no digit at all, so ".", "-." and "e5" pass the grammar; digits tells
    // the caller which case it has.
    bool digits = false;
    while (i < n && IsDigit(text[i])) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (i == n || !IsDigit(text[i]))
            return false;
        while (i < n && IsDigit(text[i]))
            ++i;
    }
    if (i != n)
        return false;
    parts.hasMantissaDigits = digits;
    // body starts after the sign, because from_chars takes no leading plus; a minus is put back by
    // the caller.
    parts.body = text.substr(bodyStart);
    return true;
}

// Reads one list item as a number, "." as the decimal separator whatever the locale.
double ReadNumberItem(std::string_view item) {
    NumberParts parts;
    if (!ScanNumber(item, parts)) {
        throw std::invalid_argument("not a number: \"" + std::string(item) + "\"");
    }
    if (!parts.hasMantissaDigits) {
        // "e5", "." and the like read as 0.
        return parts.negative ? -0.0 : 0.0;
    }
    double value = 0.0;
    const char* first = parts.body.data();
    const char* last = first + parts.body.size();
    // general accepts both the fixed and the exponent form and ignores the locale. The whole body
    // must be consumed, and a value too large, such as "1e999", fails with result_out_of_range
    // instead of becoming infinity.
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) {
        throw std::invalid_argument("number out of range: \"" + std::string(item) + "\"");
    }
    return parts.negative ? -value : value;
}

// Stops at the first item that is not a number and lets its exception out; no partial list is
// returned.
TFArray ReadNumberItems(const TSArray& items) {
    TFArray numbers;
    numbers.reserve(items.size());
    for (const auto& item : items)
        numbers.push_back(ReadNumberItem(item));
    return numbers;
}

// Finds pattern in text from `from`, ASCII case-insensitive; npos when absent or pattern empty.
std::size_t FindNoCase(std::string_view text, std::string_view pattern, std::size_t from) {
    // The length test subtracts only after from <= size is known, so it cannot wrap around.
    if (pattern.empty() || from > text.size() || pattern.size() > text.size() - from)
        return std::string_view::npos;
    // Only ASCII letters are folded and other bytes must match exactly; "AbC" in "xxabc" from 0 is
    // found at 2.
    const char first = AsciiUpper(pattern[0]);
    const std::size_t lastStart = text.size() - pattern.size();
    for (std::size_t i = from; i <= lastStart; ++i) {
        if (AsciiUpper(text[i]) != first)
            continue;
        std::size_t k = 1;
        while (k < pattern.size() && AsciiUpper(text[i + k]) == AsciiUpper(pattern[k]))
            ++k;
        if (k == pattern.size())
            return i;
    }
    return std::string_view::npos;
}

// Matches name against a mask with "*" (any run of characters) and "?" (one character); every
// other character stands for itself. A UTF-8 character counts as one for "?".
bool MatchMask(std::string_view mask, std::string_view name) {
    auto charLength = [](std::string_view s, std::size_t at) { return Utf8CharacterLength(s.substr(at)); };
    std::size_t m = 0, t = 0;
    // Backtracking match: on a mismatch after a star, the star takes one more character of the
    // name and matching resumes just after the star in the mask.
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (t < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = t;
        } else if (m < mask.size() && mask[m] == '?') {
            ++m;
            // "?" consumes a whole character as measured by Utf8CharacterLength; other mask
            // characters are compared byte for byte, case-sensitively.
            t += charLength(name, t);
        } else if (m < mask.size() && mask[m] == name[t]) {
            ++m;
            ++t;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            // The star grows by a whole UTF-8 character, so a retry never starts inside one.
            starName += charLength(name, starName);
            t = starName;
        } else {
            return false;
        }
    }
    // Once the name is used up, only stars may remain in the mask: "a*" matches "a", but "a?" does
    // not.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

// month must be 1..12 because it indexes the table; ParseDateTime checks the month before calling.
// Under the leap rule 2000 is a leap year and 1900 is not.
int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
long DaysFromCivil(int y, int m, int d) {
    // January and February count as months 10 and 11 of the year before, so a leap day falls at
    // the end of its counting year.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years, since C++ division
    // truncates toward zero.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Reads 1..maxDigits digits at pos; -1 when there are none or too many.
int ReadField(std::string_view text, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits) {
    std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && IsDigit(text[pos]) && pos - start < maxDigits + 1) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    const std::size_t count = pos - start;
    if (count < minDigits || count > maxDigits)
        return -1;
    return value;
}

[[noreturn]] void BadDate(std::string_view text) {
    throw std::invalid_argument("not a date: \"" + std::string(text) + "\"");
}

}  // namespace

// Uses the same grammar as the number lists, so "." and "e5" count as numbers here too.
bool IsNumber(std::string_view text) {
    NumberParts parts;
    return ScanNumber(text, parts);
}

// Appends to list and returns how many items it added. A single or double quote hides separators
// and line breaks until the same quote closes it, and the item keeps its quotes. CR and LF always
// end an item.
int SplitText(std::string_view text, std::string_view separators, std::string_view white, TSArray& list) {
    if (IsBlank(text))
        return 0;

    // Only ASCII bytes act as separators or white space: a UTF-8 multi-byte character is never
    // split and is stepped over as one.
    enum : unsigned char { Sep = 1, White = 2, Break = 4, Quote = 8 };
    // One byte of flags for each byte value. Bytes of 0x80 and above keep no flags, so they are
    // always part of an item.
    std::array<unsigned char, 256> kind{};
    for (char c : separators) {
        if (static_cast<unsigned char>(c) < 0x80)
            kind[static_cast<unsigned char>(c)] |= Sep;
    }
    for (char c : white) {
        if (static_cast<unsigned char>(c) < 0x80)
            kind[static_cast<unsigned char>(c)] |= White;
    }
    kind['\r'] |= Break;
    kind['\n'] |= Break;
    kind['"'] |= Quote;
    kind['\''] |= Quote;

    const std::size_t n = text.size();
    int count = 0;
    std::size_t pos = 0;
    while (true) {
        // Step 2: skip white space, CR and LF at the start of the item.
        while (pos < n && (kind[static_cast<unsigned char>(text[pos])] & (White | Break)))
            ++pos;
        // Step 3: collect the item.
        const std::size_t head = pos;
        // While a quote is open, every byte belongs to the item, separators and line breaks
        // included; an unclosed quote runs to the end of the text.
        char quote = 0;
        while (pos < n) {
            const char c = text[pos];
            const unsigned char k = kind[static_cast<unsigned char>(c)];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (k & Quote) {
                quote = c;
            } else if (k & (Sep | Break)) {
                // A separator or a line break ends the item. White space inside or after an item
                // is kept; only leading white space was skipped.
                break;
            }
            ++pos;
        }
        const bool atEnd = pos >= n;
        // Step 4.
        if (pos > head || !atEnd) {
            // An empty item is kept when a separator ended it: "a,,b" gives "a", "", "b". An empty
            // tail at the end of the text is not added here.
            list.emplace_back(text.substr(head, pos - head));
            ++count;
        }
        if (atEnd)
            break;
        ++pos;  // Step 5: after the character that ended the item.
    }
    // Step 6.
    if (kind[static_cast<unsigned char>(text.back())] & Sep) {
        list.emplace_back();
        ++count;
    }
    return count;
}

// The separator is the only splitting byte and there is no white space, but quotes and line breaks
// still apply: "1,'a,b',2" gives three items.
TSArray SplitToStrings(std::string_view text, char separator) {
    TSArray list;
    if (IsBlank(text))
        return list;
    SplitText(text, std::string_view(&separator, 1), std::string_view(), list);
    return list;
}

TFArray SplitToFloats(std::string_view text, char separator) {
    // Throws std::invalid_argument at the first item that is not a number; an empty item such as
    // the middle of "1,,2" counts as not a number.
    return ReadNumberItems(SplitToStrings(text, separator));
}

// Plain split, with no quotes and no line-break handling: "a,,b," gives "a", "", "b", "". Only a
// blank text gives no items; " a" stays as it is.
TSArray SplitList(std::string_view text, char separator) {
    TSArray list;
    if (IsBlank(text))
        return list;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            list.emplace_back(text.substr(from));
            return list;
        }
        list.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
}

std::size_t CountListItems(std::string_view text, char separator) {
    if (IsBlank(text))
        return 0;
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1;
}

TFArray SplitListToFloats(std::string_view text, char separator) {
    return ReadNumberItems(SplitList(text, separator));
}

// Replaces the leftmost matches without overlap, so "aaa" with "aa" replaced by "b" gives "ba".
// The text is left untouched when the pattern is empty, longer than the text, or absent.
void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
    if (pattern.empty() || pattern.size() > text.size())
        return;
    const char* const begin = text.data();
    const char* const end = begin + text.size();

    // First pass: the occurrences, left to right without overlaps.
    std::vector<std::size_t> hits;
    const char* p = begin;
    while (static_cast<std::size_t>(end - p) >= pattern.size()) {
        // memmem compares raw bytes, so the search is case-sensitive and works across zero bytes.
        const void* found = ::memmem(p, static_cast<std::size_t>(end - p), pattern.data(), pattern.size());
        if (found == nullptr)
            break;
        const char* at = static_cast<const char*>(found);
        hits.push_back(static_cast<std::size_t>(at - begin));
        p = at + pattern.size();
    }
    if (hits.empty())
        return;

    // Second pass: one buffer of the final length, appended to rather than sized first, which
    // would clear every byte of a large page once more before it is written.
    std::string result;
    // The final length is exact: 10 bytes with 2 hits of a 3-byte pattern and a 5-byte replacement
    // give 10 - 6 + 10 = 14.
    result.reserve(text.size() - hits.size() * pattern.size() + hits.size() * replacement.size());
    std::size_t from = 0;
    for (const std::size_t at : hits) {
        result.append(begin + from, at - from);
        result.append(replacement);
        from = at + pattern.size();
    }
    result.append(begin + from, text.size() - from);
    text = std::move(result);
}

std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end) {
    if (IsBlank(text))
        return {};
    // 1-based positions; a missing start counts as position 0.
    const std::size_t startAt = FindNoCase(text, start, 0);
    // With start found at 0-based p, i is the 1-based position just past it: "x[ab]y" with "["
    // gives p 1 and i 3. A missing start gives i = start.size(), and an empty start gives 0.
    const std::size_t i = (startAt == std::string_view::npos ? 0 : startAt + 1) + start.size();
    if (i < 1)
        return {};  // a search from position 0 finds nothing
    // The end is searched case-insensitively from the first byte after start. In the example it is
    // found at 4, so j is 5 and the result is the 2 bytes "ab" from 0-based 2.
    const std::size_t endAt = FindNoCase(text, end, i - 1);
    if (endAt == std::string_view::npos)
        return {};
    const std::size_t j = endAt + 1;
    // An end right after the start, as in "[]", leaves nothing between them.
    if (j <= i)
        return {};
    return std::string(text.substr(i - 1, j - i));
}

// 0 gives "A" and 25 gives "Z"; any other index gives the empty string.
std::string OptionLetter(int index) {
    if (index < 0 || index > 25)
        return {};
    return std::string(1, static_cast<char>('A' + index));
}

// Reverse of OptionLetter, in either case: "c" gives 2. Longer texts and non-letters give -1.
int LetterIndex(std::string_view text) {
    if (text.size() != 1)
        return -1;
    const char c = AsciiUpper(text[0]);
    return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

// Accepts "YYYY-M-D" or "YYYY-M-D H:MM:SS": the year has exactly four digits, month, day and hour
// have one or two, and minutes and seconds exactly two. The day is checked against its month, so
// "2023-02-29" throws, and nothing may follow the last field.
std::tm ParseDateTime(std::string_view text) {
    std::size_t pos = 0;
    const int year = ReadField(text, pos, 4, 4);
    if (year < 0 || pos >= text.size() || text[pos++] != '-')
        BadDate(text);
    const int month = ReadField(text, pos, 1, 2);
    if (month < 1 || month > 12 || pos >= text.size() || text[pos++] != '-')
        BadDate(text);
    const int day = ReadField(text, pos, 1, 2);
    if (day < 1 || day > DaysInMonth(year, month))
        BadDate(text);

    int hour = 0, minute = 0, second = 0;
    if (pos < text.size()) {
        if (text[pos++] != ' ')
            BadDate(text);
        hour = ReadField(text, pos, 1, 2);
        if (hour < 0 || hour > 23 || pos >= text.size() || text[pos++] != ':')
            BadDate(text);
        minute = ReadField(text, pos, 2, 2);
        if (minute < 0 || minute > 59 || pos >= text.size() || text[pos++] != ':')
            BadDate(text);
        second = ReadField(text, pos, 2, 2);
        if (second < 0 || second > 59 || pos != text.size())
            BadDate(text);
    }

    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    time.tm_isdst = -1;
    const long days = DaysFromCivil(year, month, day);
    // Adding 7 keeps the result from going negative before 1970, where days % 7 is negative. For
    // 2000-01-01, days is 10957, 10957 % 7 = 2, and (2 + 7 + 4) % 7 = 6, a Saturday.
    time.tm_wday = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    // Days counted from 1 January as 0: 2000-03-01 gives 11017 - 10957 = 60.
    time.tm_yday = static_cast<int>(days - DaysFromCivil(year, 1, 1));
    return time;
}

std::string FormatDateTime(const std::tm& time) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return buffer;
}

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    // localtime_r writes into the caller's struct, so threads do not share one result buffer.
    localtime_r(&time, &local);
    return local;
}

std::string NowText() {
    return FormatDateTime(LocalTime(std::time(nullptr)));
}

bool IsValidIPv4(std::string_view text) {
    int parts[4] = {0, 0, 0, 0};
    int count = 0;
    std::size_t pos = 0;
    // The loop also runs when pos equals the size, to read the part after the last dot; once a
    // part reaches the end, pos moves past the size and the loop stops.
    while (pos <= text.size()) {
        std::size_t dot = text.find('.', pos);
        if (dot == std::string_view::npos)
            dot = text.size();
        const std::string_view part = text.substr(pos, dot - pos);
        pos = dot + 1;
        if (part.empty())
            continue;  // empty parts are dropped
        if (count == 4)
            return false;
        // A part that does not read as a decimal integer counts as -1.
        int value = -1;
        if (part.size() <= 3 && std::all_of(part.begin(), part.end(), IsDigit)) {
            value = 0;
            for (char c : part)
                value = value * 10 + (c - '0');
        } else if (std::all_of(part.begin(), part.end(), IsDigit)) {
            // Long runs of digits: only leading zeros keep the value in range.
            const auto nonZero = part.find_first_not_of('0');
            // "0000255" comes down to "255" and counts as 255; a run of zeros alone counts as 0.
            const std::string_view digits =
                nonZero == std::string_view::npos ? std::string_view("0") : part.substr(nonZero);
            if (digits.size() <= 3) {
                value = 0;
                for (char c : digits)
                    value = value * 10 + (c - '0');
            }
        }
        parts[count++] = value;
    }
    if (count != 4)
        return false;
    for (int v : parts) {
        if (v < 0 || v > 255)
            return false;
    }
    return parts[0] != 0;
}

// Leading spaces are skipped and nothing may follow the digits. A plus is taken off because
// from_chars reads only a minus, and "+-5" is refused so a minus cannot follow it. Values outside
// 64 bits give nullopt.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<int> ParsePort(std::string_view text) {
    const auto port = ParseInteger(text);
    if (!port || *port < MinPort || *port > MaxPort)
        return std::nullopt;
    return static_cast<int>(*port);
}

std::string LowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = AsciiLower(c);
    return lowered;
}

// Only A..Z and a..z fold; every other byte, GBK and UTF-8 included, must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Strips every byte up to the space from both ends, the same set IsBlank uses; blanks inside the
// text stay.
std::string Trim(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// Only double quotes are doubled, so a"b becomes a""b; single quotes and backslashes pass
// unchanged.
std::string EscapeQuotes(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '"')
            result.push_back('"');
        result.push_back(c);
    }
    return result;
}

// The text ends up inside a double-quoted script string of a page: a backslash or a line break
// left as it is would end or break the string and blank the whole page, and "</" could close the
// script element, so those are escaped as well as the quotes.
std::string EscapeForScript(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '"') {
            result.push_back('\\');
            result.push_back(c);
        } else if (c == '\r' || c == '\n') {
            // CR LF, a lone CR and a lone LF each become one "<br>", so "a", CR, LF, "b" gives
            // "a<br>b".
            result += "<br>";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '/' && !result.empty() && result.back() == '<') {
            result += "\\/";
        } else {
            result.push_back(c);
        }
    }
    return result;
}

// Each of the five characters becomes its entity as it is met, so text that already holds entities
// is escaped again: "&lt;" becomes "&amp;lt;".
std::string HtmlEscape(std::string_view text) {
    std::string result;
    result.reserve(text.size() + text.size() / 8 + 8);
    for (char c : text) {
        switch (c) {
            case '&':
                result += "&amp;";
                break;
            case '<':
                result += "&lt;";
                break;
            case '>':
                result += "&gt;";
                break;
            case '"':
                result += "&quot;";
                break;
            case '\'':
                result += "&#39;";
                break;
            default:
                result.push_back(c);
                break;
        }
    }
    return result;
}

// Removes the entries of one folder whose names match the mask, skipping directories and without
// going into subfolders. An empty folder name or a folder that cannot be opened does nothing.
void DeleteFilesByMask(const std::string& folder, const std::string& mask) {
    if (folder.empty())
        return;
    std::string base = folder;
    if (base.back() != '/')
        base.push_back('/');
    const bool all = mask == "*" || mask == "*.*";  // "*.*" matches every name, as on Windows
    DIR* dir = ::opendir(base.c_str());
    if (dir == nullptr)
        return;
    // All names are gathered and the directory closed before any unlink, so the directory does not
    // change while readdir walks it.
    std::vector<std::string> doomed;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Any mask other than "*" and "*.*" goes through MatchMask, which is case-sensitive apart
        // from the wildcards.
        if (!all && !MatchMask(mask, name))
            continue;
        doomed.emplace_back(name);
    }
    ::closedir(dir);
    for (const auto& name : doomed) {
        const std::string path = base + name;
        struct stat info {};
        // lstat looks at the entry itself, so a link to a directory is unlinked as a link and the
        // directory it points to is left alone.
        if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            continue;            // files only
        ::unlink(path.c_str());  // failures are ignored
    }
}

// Hue is divided by 239, and saturation and luminance by 240, to get 0..1 for the HLS formula;
// saturation 0 gives a grey. Example: hue 0, saturation 240, luminance 120 give l 0.5, m2 1 and m1
// 0, so red 255, green 0, blue 0.
RgbColor HLSToRGB(int hue, int saturation, int luminance) {
    const double h = hue / 239.0;
    const double s = saturation / 240.0;
    const double l = luminance / 240.0;
    // Rounded to the nearest integer, ties to even (banker's rounding), and kept in 0..255.
    auto channel = [](double value) {
        const double scaled = std::nearbyint(value * 255.0);
        return static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    };
    if (s == 0.0) {
        const int grey = channel(l);
        return {grey, grey, grey};
    }
    // m2 is the top of the channel range and m1 = 2l - m2 its bottom, so the two are centred on l.
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    // Each channel samples a piecewise-linear wave over the hue: it rises over the first sixth,
    // stays at m2 up to one half, falls until two thirds, then stays at m1.
    auto hueValue = [m1, m2](double x) {
        if (x < 0.0)
            x += 1.0;
        else if (x > 1.0)
            x -= 1.0;
        if (x < 0.0 || x > 1.0)
            x -= std::floor(x);  // far outside 0..1 (hue beyond the scale)
        if (6.0 * x < 1.0)
            return m1 + (m2 - m1) * 6.0 * x;
        if (2.0 * x < 1.0)
            return m2;
        if (3.0 * x < 2.0)
            return m1 + (m2 - m1) * (2.0 / 3.0 - x) * 6.0;
        return m1;
    };
    return {channel(hueValue(h + 1.0 / 3.0)), channel(hueValue(h)), channel(hueValue(h - 1.0 / 3.0))};
}

// Writes a double as a plain decimal with up to SignificantDigits digits, no exponent and no
// trailing zeros: 1234.5 gives "1234.5", 1e20 gives "1" and 20 zeros, and 0.000125 gives
// "0.000125". Infinities and NaN keep the spelling of to_chars.
std::string FormatNumber(double value) {
    if (value == 0.0)
        return "0";  // also -0
    if (!std::isfinite(value)) {
        char special[8];
        return std::string(special, std::to_chars(special, special + sizeof special, value).ptr);
    }
    // The 15 significant digits and the exponent, then written out as a plain decimal.
    char scientific[32];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, value,
                                       std::chars_format::scientific, SignificantDigits - 1);
    std::string_view text(scientific, static_cast<std::size_t>(written.ptr - scientific));
    const bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const std::size_t e = text.find('e');
    // The first digit and the digits after the point form one string, and trailing zeros are cut,
    // so 1234.5 gives "12345" with exponent 3.
    std::string digits = std::string(text.substr(0, 1)) + std::string(text.substr(2, e - 2));
    digits.erase(digits.find_last_not_of('0') + 1);
    const bool negativeExponent = text[e + 1] == '-';
    int exponent = 0;
    // to_chars writes the exponent with a sign and at least two digits, so "e+03" is read as 3.
    std::from_chars(text.data() + e + 2, text.data() + text.size(), exponent);
    if (negativeExponent)
        exponent = -exponent;

    std::string result = negative ? "-" : "";
    const auto integerDigits = static_cast<std::size_t>(exponent + 1);
    if (exponent < 0) {
        result += "0.";
        result.append(static_cast<std::size_t>(-exponent - 1), '0');
        result += digits;
    } else if (digits.size() <= integerDigits) {
        result += digits;
        result.append(integerDigits - digits.size(), '0');
    } else {
        // With more digits than integer places, 1234.5 (exponent 3, four integer digits) is
        // written as "1234", the point, and then "5".
        result += digits.substr(0, integerDigits);
        result += '.';
        result += digits.substr(integerDigits);
    }
    return result;
}

}  // namespace core

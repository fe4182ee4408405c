#pragma once
// Plain text routines on UTF-8 that look only at ASCII bytes: character classes, case, trimming,
// replacement and extraction. Stateless and safe on any thread.

#include <string>
#include <string_view>

namespace core {

inline bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// 0..15 for a hex digit of either case; -1 for any other character.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Blanks and control characters, as Trim removes them (every byte up to the space).
inline bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Empty, or only blanks and control characters.
bool IsBlank(std::string_view text);

// ASCII letters lowered; every other byte (UTF-8 included) kept.
std::string LowerAscii(std::string_view text);
// Equal when compared with ASCII letters lowered.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Leading and trailing blanks and control characters removed.
std::string Trim(std::string_view text);

// Replaces every occurrence of pattern, left to right without overlaps. An absent pattern
// leaves text unchanged.
void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement);

// The text between the first `start` (case-insensitive) and the next `end` after it.
std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end);

}  // namespace core

/*
 * Matches LIKE "%search%" over code points rather than bytes, using one dynamic-programming row
 * per text character.
 */
#include "core/LikeContains.h"

#include <string>
#include <vector>

namespace core {

namespace {

// Code points of UTF-8 text; a stray byte stands for itself.
std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 1;
        // A lead byte with too few bytes after it stands for itself, like any other stray byte.
        if (length == 1 || i + length > text.size()) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three and 0x07
        // for four. Each later byte adds its low six bits.
        char32_t point = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(point);
        i += length;
    }
    return out;
}

char32_t Fold(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

}  // namespace

bool LikeContains(std::string_view text, std::string_view search) {
    const std::u32string value = Decode(text);
    // The search is wrapped in "%" so that the whole value has to match the pattern.
    std::u32string pattern = U"%" + Decode(search) + U"%";
    // matches[j]: the first i characters of the value match the first j of the pattern.
    std::vector<bool> matches(pattern.size() + 1, false);
    matches[0] = true;
    // Before any character is read, only a leading run of "%" can match the empty value.
    for (std::size_t j = 1; j <= pattern.size() && pattern[j - 1] == U'%'; ++j) {
        matches[j] = true;
    }
    for (char32_t c : value) {
        std::vector<bool> next(pattern.size() + 1, false);
        for (std::size_t j = 1; j <= pattern.size(); ++j) {
            const char32_t p = pattern[j - 1];
            if (p == U'%') {
                // A "%" either matches nothing (next[j-1]) or takes this character as well
                // (matches[j]).
                next[j] = next[j - 1] || matches[j];
            } else if (p == U'_' || Fold(p) == Fold(c)) {
                next[j] = matches[j - 1];
            }
        }
        matches = std::move(next);
    }
    return matches[pattern.size()];
}

}  // namespace core

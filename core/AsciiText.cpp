#include "core/AsciiText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace core {

namespace {

// Finds pattern in text from `from`, ASCII case-insensitive; npos when absent or pattern empty.
std::size_t FindNoCase(std::string_view text, std::string_view pattern, std::size_t from) {
    if (pattern.empty() || from > text.size() || pattern.size() > text.size() - from)
        return std::string_view::npos;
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

}  // namespace

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsBlankOrControl);
}

std::string LowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = AsciiLower(c);
    return lowered;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string Trim(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankOrControl(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
    if (pattern.empty() || pattern.size() > text.size())
        return;
    const char* const begin = text.data();
    const char* const end = begin + text.size();

    // First pass: the occurrences, left to right without overlaps.
    std::vector<std::size_t> hits;
    const char* p = begin;
    while (static_cast<std::size_t>(end - p) >= pattern.size()) {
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
    const std::size_t i = (startAt == std::string_view::npos ? 0 : startAt + 1) + start.size();
    if (i < 1)
        return {};  // a search from position 0 finds nothing
    const std::size_t endAt = FindNoCase(text, end, i - 1);
    if (endAt == std::string_view::npos)
        return {};
    const std::size_t j = endAt + 1;
    if (j <= i)
        return {};
    return std::string(text.substr(i - 1, j - i));
}

}  // namespace core

#pragma once
// Reading whole integers out of request values and session texts.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace web {

// The integer a text holds as a whole: leading blanks, an optional sign, then digits only.
// "1.5", "1e2", "12 " and values beyond 64 bits give nothing.
inline std::optional<std::int64_t> ParseInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace web

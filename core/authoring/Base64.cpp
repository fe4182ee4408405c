/*
 * Converts bytes to and from standard padded base64. The encoder packs each run of up to three
 * bytes into a 24-bit group and writes it as four 6-bit letters, padding with "=". The decoder
 * reverses this four characters at a time and refuses any text it cannot map back exactly. Both
 * use the alphabet table, where a character's position is its 6-bit value.
 */
#include "core/authoring/Base64.h"

#include <array>
#include <cstdint>

namespace core::authoring {

namespace {

// A character's index here is its 6-bit value; "=" is not in the table, so Sextet returns -1 for
// it wherever padding is not allowed.
constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
    const std::size_t index = Alphabet.find(c);
    return index == std::string_view::npos ? -1 : static_cast<int>(index);
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        // A final group of count bytes yields count + 1 data letters and the rest "="; the single
        // byte "M" (0x4D) gives 6-bit values 19 and 16, so "TQ==".
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        if (count > 1) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (count > 2) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            text += k <= count ? Alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return text;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::size_t padding = 0;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // "=" is padding only in the last group, at the third or fourth place, and at the
            // third only when the fourth is "=" too; any other "=" falls through to Sextet and
            // fails.
            if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                ++padding;
                group <<= 6;
                continue;
            }
            const int value = Sextet(c);
            // A data character after padding is refused, so "TQ=Q" fails.
            if (value < 0 || padding > 0) {
                return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2) {
            bytes += static_cast<char>((group >> 8) & 0xFF);
        }
        if (padding < 1) {
            bytes += static_cast<char>(group & 0xFF);
        }
    }
    return bytes;
}

}  // namespace core::authoring

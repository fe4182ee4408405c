#pragma once
// Standard base64 (RFC 4648, with padding), for attachment files carried inside JSON.

#include <optional>
#include <string>
#include <string_view>

namespace core::authoring {

std::string EncodeBase64(std::string_view bytes);
// Nothing when the text is not padded base64 of the standard alphabet (white space is not allowed).
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace core::authoring

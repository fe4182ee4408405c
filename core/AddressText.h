#pragma once
// The listening address and port as a setting or an option gives them.

#include <optional>
#include <string_view>

namespace core {

// Four dotted decimal parts of 0..255, the first not 0; empty parts are dropped.
bool IsValidIPv4(std::string_view text);

// The ports a service may listen on.
inline constexpr int MinPort = 1;
inline constexpr int MaxPort = 65535;
// ParseInteger limited to MinPort..MaxPort; nothing for any other text.
std::optional<int> ParsePort(std::string_view text);

}  // namespace core

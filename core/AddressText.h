#pragma once
// The listening address and port as a setting or an option gives them.

#include <optional>
#include <string>
#include <string_view>

namespace core {

// Four dotted decimal parts of 0..255, the first not 0; empty parts are dropped.
bool IsValidIPv4(std::string_view text);

// An IPv4 or IPv6 address as inet_pton reads it, the any-addresses "0.0.0.0" and "::" included.
bool IsIPAddress(const std::string& text);
// Whether a listening address means every address of the machine: empty, "0.0.0.0" or "::".
bool ListensEverywhere(std::string_view ip);
// "host:port", an IPv6 host in brackets ("[::]:8080").
std::string HostPortText(const std::string& host, int port);

// The ports a service may listen on.
inline constexpr int MinPort = 1;
inline constexpr int MaxPort = 65535;
// ParseInteger limited to MinPort..MaxPort; nothing for any other text.
std::optional<int> ParsePort(std::string_view text);

}  // namespace core

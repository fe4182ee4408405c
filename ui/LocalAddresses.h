#pragma once
// The machine's IPv4 addresses as the network stack lists them.

#include <string>
#include <vector>

namespace ui {

// The addresses of the interfaces that are up, the loopback address last (so a first try on the
// machine itself is always possible).
std::vector<std::string> LocalIPv4Addresses();

}  // namespace ui

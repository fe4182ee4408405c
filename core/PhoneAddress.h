#pragma once
// The address a QR code offers to phones: a loopback address names the phone itself there, so it is
// never offered; the administrator is told how to listen on the network instead.

#include <string>
#include <string_view>

namespace core {

// The host of "scheme://host[:port]/...", without the brackets of an IPv6 address.
std::string UrlHost(std::string_view url);
// 127.0.0.0/8, ::1 and "localhost": only this machine reaches them.
bool IsLoopbackHost(std::string_view host);

// Said instead of the code when the address is a loopback one.
std::string LoopbackQrRefusal(std::string_view host);
std::string LoopbackQrRefusalZh(std::string_view host);

}  // namespace core

/*
 * Lists the machine's IPv4 interface addresses and picks the one to show respondents when the
 * service listens on every address, then formats it as a URL. Addresses are compared as host-order
 * 32-bit numbers against network prefixes.
 */
#include "core/ServiceAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <optional>

#include "core/AddressText.h"

namespace core {

namespace {

std::optional<std::uint32_t> ParseIPv4(const std::string& text) {
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return std::nullopt;
    }
    return ntohl(address.s_addr);
}

bool InNetwork(std::uint32_t address, std::uint32_t network, int prefix) {
    // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined; prefix 12
    // gives 0xFFF00000.
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
    return (address & mask) == network;
}

bool IsPrivate(std::uint32_t address) {
    return InNetwork(address, 0x0A000000, 8) || InNetwork(address, 0xAC100000, 12) ||
           InNetwork(address, 0xC0A80000, 16);
}

bool IsLoopbackOrLinkLocal(std::uint32_t address) {
    return InNetwork(address, 0x7F000000, 8) || InNetwork(address, 0xA9FE0000, 16);
}

}  // namespace

std::vector<std::string> MachineIPv4Addresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return addresses;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Entries without an address, and IPv6 ones, are skipped.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        std::array<char, INET_ADDRSTRLEN> text{};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size()) != nullptr) {
            addresses.emplace_back(text.data());
        }
    }
    ::freeifaddrs(list);
    return addresses;
}

std::string ReachableAddress(const std::string& listenIp, const std::vector<std::string>& machineAddresses) {
    if (!ListensEverywhere(listenIp)) {
        return listenIp;
    }
    const std::string* fallback = nullptr;
    for (const std::string& text : machineAddresses) {
        const std::optional<std::uint32_t> address = ParseIPv4(text);
        if (!address || IsLoopbackOrLinkLocal(*address)) {
            continue;
        }
        if (IsPrivate(*address)) {
            return text;
        }
        if (fallback == nullptr) {
            fallback = &text;
        }
    }
    return fallback != nullptr ? *fallback : "127.0.0.1";
}

std::string ServiceUrl(const std::string& host, int port, bool https) {
    const bool defaultPort = port == (https ? 443 : 80);
    const std::string bracketed = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return std::string(https ? "https://" : "http://") + bracketed +
           (defaultPort ? "" : ":" + std::to_string(port)) + "/";
}

}  // namespace core

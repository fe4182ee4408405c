/*
 * Parses and formats listening addresses and ports. It covers a strict dotted IPv4 check, a
 * general IPv4/IPv6 check through inet_pton, the any-address forms, host:port text and port range
 * parsing. Each function stands alone and keeps no state.
 */
#include "core/AddressText.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

#include "core/AsciiText.h"
#include "core/NumberText.h"

namespace core {

bool IsValidIPv4(std::string_view text) {
    int parts[4] = {0, 0, 0, 0};
    int count = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t dot = text.find('.', pos);
        if (dot == std::string_view::npos)
            dot = text.size();
        const std::string_view part = text.substr(pos, dot - pos);
        pos = dot + 1;
        if (part.empty())
            continue;  // empty parts are dropped
        if (count == 4)
            return false;
        // A part that does not read as a decimal integer counts as -1.
        int value = -1;
        if (part.size() <= 3 && std::all_of(part.begin(), part.end(), IsAsciiDigit)) {
            value = 0;
            for (char c : part)
                value = value * 10 + (c - '0');
        } else if (std::all_of(part.begin(), part.end(), IsAsciiDigit)) {
            // Long runs of digits: only leading zeros keep the value in range.
            const auto nonZero = part.find_first_not_of('0');
            const std::string_view digits =
                nonZero == std::string_view::npos ? std::string_view("0") : part.substr(nonZero);
            if (digits.size() <= 3) {
                value = 0;
                for (char c : digits)
                    value = value * 10 + (c - '0');
            }
        }
        parts[count++] = value;
    }
    if (count != 4)
        return false;
    for (int v : parts) {
        if (v < 0 || v > 255)
            return false;
    }
    return parts[0] != 0;
}

bool IsIPAddress(const std::string& text) {
    // in6_addr is large enough for the result of either family.
    in6_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1 ||
           ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

bool ListensEverywhere(std::string_view ip) {
    return ip.empty() || ip == "0.0.0.0" || ip == "::";
}

std::string HostPortText(const std::string& host, int port) {
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<int> ParsePort(std::string_view text) {
    const auto port = ParseInteger(text);
    if (!port || *port < MinPort || *port > MaxPort)
        return std::nullopt;
    return static_cast<int>(*port);
}

}  // namespace core

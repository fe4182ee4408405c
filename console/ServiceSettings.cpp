/*
 * Filters what the address and port boxes accept and turns their texts into a port number and a QR
 * code address. It also picks which stored address to select in a list. The port check feeds the
 * QR builder, so a bad port also empties the QR address.
 */
#include "console/ServiceSettings.h"

#include <algorithm>

#include "core/AddressText.h"
#include "core/ServiceAddress.h"

namespace console {

namespace {

bool IsDigit(char32_t character) {
    return character >= U'0' && character <= U'9';
}

}  // namespace

bool AcceptsAddressCharacter(char32_t character) {
    return IsDigit(character) || character == U'.';
}

bool AcceptsPortCharacter(char32_t character) {
    return IsDigit(character);
}

std::string DigitsOnly(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    return digits;
}

std::string PortTextOnLeave(std::string_view text) {
    // An empty text also counts as blank, since all_of holds on no characters, so an emptied box
    // shows "80" again.
    const bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
    return blank ? std::string(DefaultPortText) : std::string(text);
}

std::optional<int> PortFromText(std::string_view text) {
    // The box holds digits only; anything else (a sign, a blank) is no port.
    if (DigitsOnly(text).size() != text.size()) {
        return std::nullopt;
    }
    return core::ParsePort(text);
}

std::string AddressForQr(std::string_view ipText, std::string_view portText, bool https,
                         const std::vector<std::string>& machineAddresses) {
    const std::string ip(ipText);
    const std::optional<int> port = PortFromText(portText);
    if (!port || (!core::ListensEverywhere(ip) && !core::IsValidIPv4(ip))) {
        return {};
    }
    return core::ServiceUrl(core::ReachableAddress(ip, machineAddresses), *port, https);
}

int AddressIndex(const std::vector<std::string>& entries, std::string_view stored) {
    const auto found = std::find(entries.begin(), entries.end(), stored);
    return found == entries.end() ? 0 : static_cast<int>(found - entries.begin());
}

}  // namespace console

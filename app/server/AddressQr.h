#pragma once
// --qr: the address respondents open, printed at start with its QR code, so a classroom scans it
// from the terminal or the journal instead of typing it.

#include <string>
#include <vector>

namespace app {

// The address line and the code in half blocks. listenIp empty or "0.0.0.0": the service listens on
// all addresses, and the code carries the LAN address among machineAddresses.
std::string AddressQrText(const std::string& listenIp, int port, bool https,
                          const std::vector<std::string>& machineAddresses);

}  // namespace app

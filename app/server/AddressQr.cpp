/*
 * Picks the host respondents can reach and refuses a loopback host with a line instead of a code.
 * Otherwise it prints the service URL followed by its QR code drawn in half-block characters.
 */
#include "app/server/AddressQr.h"

#include "core/PhoneAddress.h"
#include "core/QrCode.h"
#include "core/ServiceAddress.h"

namespace app {

std::string AddressQrText(const std::string& listenIp, int port, bool https,
                          const std::vector<std::string>& machineAddresses) {
    const std::string host = core::ReachableAddress(listenIp, machineAddresses);
    if (core::IsLoopbackHost(host)) {
        return core::LoopbackQrRefusal(host) + "\n";
    }
    const std::string url = core::ServiceUrl(host, port, https);
    return "Scan to open " + url + "\n" + core::QrHalfBlocks(core::EncodeQr(url));
}

}  // namespace app

#include "app/server/AddressQr.h"

#include "core/QrCode.h"
#include "core/ServiceAddress.h"

namespace app {

std::string AddressQrText(const std::string& listenIp, int port, bool https,
                          const std::vector<std::string>& machineAddresses) {
    const std::string url = core::ServiceUrl(core::ReachableAddress(listenIp, machineAddresses), port, https);
    return "Scan to open " + url + "\n" + core::QrHalfBlocks(core::EncodeQr(url));
}

}  // namespace app

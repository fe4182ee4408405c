/*
 * Takes the host out of a server address, tells whether that host is a loopback one, and words the
 * refusal shown in place of a QR code for such a host.
 */
#include "core/PhoneAddress.h"

#include "core/AsciiText.h"

namespace core {

std::string UrlHost(std::string_view url) {
    const std::size_t scheme = url.find("://");
    std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        return std::string(rest.substr(1, close == std::string_view::npos ? rest.size() - 1 : close - 1));
    }
    return std::string(rest.substr(0, rest.find_first_of(":/")));
}

bool IsLoopbackHost(std::string_view host) {
    return host.rfind("127.", 0) == 0 || host == "::1" || LowerAscii(host) == "localhost";
}

std::string LoopbackQrRefusal(std::string_view host) {
    return "No QR code: phones cannot reach " + std::string(host) +
           ", which is this machine's own loopback address. To serve phones, listen on the network: leave "
           "IP= "
           "empty in Config.ini (all addresses) or give this machine's LAN address with --ip.";
}

std::string LoopbackQrRefusalZh(std::string_view host) {
    return "手机无法访问 " + std::string(host) +
           "（本机回环地址），因此不显示二维码。要让手机访问，请在“服务器”中选择本机的局域网地址。";
}

}  // namespace core

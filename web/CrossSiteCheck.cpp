#include "web/CrossSiteCheck.h"

#include <string>
#include <string_view>

#include "core/AsciiText.h"

namespace web {

namespace {

// "host[:port]" of an origin such as "http://quiz.example:8080"; empty for "null" or anything
// that is not an origin.
std::string OriginHost(std::string_view origin) {
    const auto scheme = origin.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    std::string_view host = origin.substr(scheme + 3);
    host = host.substr(0, host.find('/'));
    return core::LowerAscii(host);
}

// The default port is left out of an origin but may stand in the Host header.
std::string WithoutDefaultPort(std::string host, std::string_view origin) {
    const std::string_view defaultPort = origin.rfind("https://", 0) == 0 ? ":443" : ":80";
    if (host.size() > defaultPort.size() && host.ends_with(defaultPort)) {
        host.resize(host.size() - defaultPort.size());
    }
    return host;
}

}  // namespace

bool IsCrossSiteRequest(const HttpRequest& request) {
    const std::string fetchSite = core::LowerAscii(request.Header("Sec-Fetch-Site"));
    if (!fetchSite.empty()) {
        return fetchSite != "same-origin" && fetchSite != "none";
    }
    const std::string origin = request.Header("Origin");
    if (origin.empty()) {
        return false;
    }
    const std::string originHost = OriginHost(origin);
    const std::string host = WithoutDefaultPort(core::LowerAscii(request.Header("Host")), origin);
    return originHost.empty() || WithoutDefaultPort(originHost, origin) != host;
}

}  // namespace web

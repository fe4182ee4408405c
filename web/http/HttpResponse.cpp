/*
 * Builds answers. The factories fix the status and one of the two GBK content types. Headers are
 * appended in order, and Header returns the first whose name matches ignoring ASCII case, or an
 * empty string.
 */
#include "web/http/HttpResponse.h"

#include <strings.h>

namespace web {

HttpResponse::HttpResponse(int status, std::string contentType, std::string body)
    : m_status(status), m_contentType(std::move(contentType)), m_body(std::move(body)) {}

HttpResponse HttpResponse::Html(std::string gbkBody, int status) {
    return HttpResponse(status, HtmlType, std::move(gbkBody));
}

HttpResponse HttpResponse::Text(int status, std::string gbkBody) {
    return HttpResponse(status, TextType, std::move(gbkBody));
}

HttpResponse HttpResponse::Redirect(std::string location) {
    // The body stays empty and the location is used exactly as given.
    HttpResponse response(302, HtmlType, {});
    response.AddHeader("Location", std::move(location));
    return response;
}

void HttpResponse::AddHeader(std::string name, std::string value) {
    m_headers.emplace_back(std::move(name), std::move(value));
}

std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [headerName, value] : m_headers) {
        // The size check comes first, so the comparison over name.size() covers whole names:
        // "Location" and "Locations" differ in size and never match.
        if (headerName.size() == name.size() &&
            ::strncasecmp(headerName.data(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return {};
}

}  // namespace web

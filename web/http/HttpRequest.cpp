/*
 * Implements the request's lookups and appenders. Parameters, headers and cookies are kept in
 * vectors in arrival order. Each lookup scans from the front and returns a copy of the first
 * matching value, or an empty string when nothing matches. An empty value and a missing name
 * therefore look alike, except through HasParameter. Header names match without regard to case;
 * parameter and cookie names match exactly.
 */
#include "web/http/HttpRequest.h"

#include <algorithm>
#include <stdexcept>

#include "core/AsciiText.h"
#include "web/http/SessionHandle.h"

namespace web {

HttpRequest::HttpRequest(std::string method, std::string target)
    : m_method(std::move(method)), m_target(std::move(target)) {}

// Duplicates are kept, so a repeated name yields only its first value here.
std::string HttpRequest::Parameter(std::string_view name) const {
    for (const HttpParameter& parameter : m_parameters) {
        if (parameter.name == name) {
            return parameter.value;
        }
    }
    return {};
}

bool HttpRequest::HasParameter(std::string_view name) const {
    return std::any_of(m_parameters.begin(), m_parameters.end(),
                       [&](const HttpParameter& parameter) { return parameter.name == name; });
}

// Appends without replacing an earlier entry of the same name; Parameter keeps returning the
// earlier value.
void HttpRequest::AddParameter(std::string name, std::string value) {
    m_parameters.push_back({std::move(name), std::move(value)});
}

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [headerName, value] : m_headers) {
        if (core::EqualsNoCase(headerName, name)) {
            return value;
        }
    }
    return {};
}

void HttpRequest::AddHeader(std::string name, std::string value) {
    m_headers.emplace_back(std::move(name), std::move(value));
}

// Unlike Header, the name must match exactly, case included.
std::string HttpRequest::Cookie(std::string_view name) const {
    for (const auto& [cookieName, value] : m_cookies) {
        if (cookieName == name) {
            return value;
        }
    }
    return {};
}

void HttpRequest::AddCookie(std::string name, std::string value) {
    m_cookies.emplace_back(std::move(name), std::move(value));
}

// The handle is shared and comes only from SetSession; without it this throws rather than
// returning a null reference.
SessionHandle& HttpRequest::Session() const {
    if (!m_session) {
        throw std::logic_error("request has no session store");
    }
    return *m_session;
}

}  // namespace web

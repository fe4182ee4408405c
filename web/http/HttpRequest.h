#pragma once
// One request as the handler sees it: decoded document and parameters (UTF-8), headers, cookies,
// the peer's address and the session.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/http/HttpParameter.h"

namespace web {

class SessionHandle;

class HttpRequest {
public:
    HttpRequest() = default;
    HttpRequest(std::string method, std::string target);

    const std::string& Method() const { return m_method; }
    // The request target exactly as sent, still percent-encoded.
    const std::string& Target() const { return m_target; }
    // The path of the target, percent-decoded once, UTF-8.
    const std::string& Document() const { return m_document; }
    void SetDocument(std::string document) { m_document = std::move(document); }

    // Query parameters first, then those of a form body, each in received order.
    const std::vector<HttpParameter>& Parameters() const { return m_parameters; }
    std::vector<HttpParameter>& Parameters() { return m_parameters; }
    // The value of the first parameter of that name (exact match), empty when there is none.
    std::string Parameter(std::string_view name) const;
    bool HasParameter(std::string_view name) const;
    void AddParameter(std::string name, std::string value);

    // Header names compare without regard to case; the first header of that name wins.
    std::string Header(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Headers() const { return m_headers; }
    void AddHeader(std::string name, std::string value);

    std::string Cookie(std::string_view name) const;
    void AddCookie(std::string name, std::string value);

    const std::string& PeerIp() const { return m_peerIp; }
    void SetPeerIp(std::string peerIp) { m_peerIp = std::move(peerIp); }

    // The raw body bytes (a form body is already in Parameters()).
    const std::string& Body() const { return m_body; }
    void SetBody(std::string body) { m_body = std::move(body); }

    // The request's view of its session; the handler may create, renew or end the session through it.
    // Throws std::logic_error when the request was built without a session store.
    SessionHandle& Session() const;
    void SetSession(std::shared_ptr<SessionHandle> session) { m_session = std::move(session); }
    bool HasSessionHandle() const { return m_session != nullptr; }

private:
    std::string m_method;
    std::string m_target;
    std::string m_document;
    std::vector<HttpParameter> m_parameters;
    std::vector<std::pair<std::string, std::string>> m_headers;
    std::vector<std::pair<std::string, std::string>> m_cookies;
    std::string m_peerIp;
    std::string m_body;
    std::shared_ptr<SessionHandle> m_session;
};

}  // namespace web

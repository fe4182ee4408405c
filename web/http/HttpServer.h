#pragma once
// The HTTP server on libmicrohttpd: one address and port, page requests answered on a few polling
// threads, slow requests (posts) on a bounded worker pool, requests beyond the limits refused before
// the handler sees them, and sessions kept by the cookie "IDHTTPSESSIONID".

#include <memory>
#include <string>

#include "web/http/HttpHandler.h"
#include "web/http/HttpServerControl.h"
#include "web/http/HttpServerLimits.h"
#include "web/http/SessionStore.h"
#include "web/http/TlsCredentials.h"

namespace web {

class HttpServer : public IHttpServerControl {
public:
    // The handler must outlive the server. Without a session store the server makes its own.
    explicit HttpServer(IHttpHandler& handler, HttpServerLimits limits = {},
                        std::shared_ptr<SessionStore> sessions = nullptr);
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // An empty ip listens on every address of both families ("::"), "0.0.0.0" on every IPv4 address;
    // port 0 lets the system choose.
    void SetBinding(const std::string& ip, int port) override;
    void Activate() override;
    void Deactivate() override;
    bool Active() const override;

    // HTTPS with these credentials from the next activation on; empty credentials: plain HTTP.
    void SetTls(TlsCredentials credentials);
    bool Https() const;

    // The port actually listened on (useful after binding port 0); 0 while inactive.
    int BoundPort() const;
    // The address actually listened on ("::", "0.0.0.0" or the one bound); empty while inactive.
    std::string BoundAddress() const;
    SessionStore& Sessions();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace web

#pragma once
// What the page engine needs of the HTTP server: one binding, activate, deactivate. The real
// server implements it; tests use a fake, so the page engine is tested without a network.

#include <string>

namespace web {

class IHttpServerControl {
public:
    virtual ~IHttpServerControl() = default;
    // Replaces all bindings by the one address and port.
    virtual void SetBinding(const std::string& ip, int port) = 0;
    // Starts listening; throws std::runtime_error (address not available, port in use, ...).
    virtual void Activate() = 0;
    // Stops listening and waits for running handlers; never throws.
    virtual void Deactivate() = 0;
    virtual bool Active() const = 0;
};

}  // namespace web

#pragma once
// A certificate (chain) and its private key, PEM text, for serving HTTPS. Empty: plain HTTP.

#include <string>

namespace web {

struct TlsCredentials {
    std::string certificatePem;
    std::string keyPem;

    bool Enabled() const { return !certificatePem.empty() && !keyPem.empty(); }
};

}  // namespace web

#pragma once
// A certificate (chain) and its private key, PEM text, for serving HTTPS. Empty: plain HTTP.

#include <string>

namespace web {

// TLS 1.2 and 1.3 only, and on 1.2 only suites with forward secrecy (ECDHE) and an AEAD cipher
// (AES-GCM, ChaCha20-Poly1305): no TLS 1.0/1.1, no static RSA key exchange, no CBC. A site that must
// serve older clients sets its own GnuTLS priority string (Config.ini "TLSPriorities").
inline constexpr const char* DefaultTlsPriorities =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-CIPHER-ALL:+AES-256-GCM:+AES-128-GCM:+CHACHA20-POLY1305:"
    "-MAC-ALL:+AEAD:-KX-ALL:+ECDHE-ECDSA:+ECDHE-RSA:%SERVER_PRECEDENCE";

struct TlsCredentials {
    std::string certificatePem;
    std::string keyPem;
    // A GnuTLS priority string; empty: DefaultTlsPriorities.
    std::string priorities;

    bool Enabled() const { return !certificatePem.empty() && !keyPem.empty(); }
};

}  // namespace web

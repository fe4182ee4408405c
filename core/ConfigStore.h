#pragma once
// Config.ini: section "Global" with "IP", "Port" (default 80) and "Template", plain INI text; also
// "Registration" (respondents may create their own accounts, 0 or 1, off unless set) and
// "DatabaseKeyFile" (a file holding the database key; relative to the program folder), and
// "TLSCertificate" / "TLSKey": PEM files (relative to the program folder) for serving HTTPS, and
// "TLSPriorities": a GnuTLS priority string for a site that must serve older clients; "RegistrationsPerHour";
// and "LogFiles" (0: no day files in Log/, the entries go to standard error, the journal of a service; on
// unless 0).

#include <string>

namespace core {

inline constexpr unsigned DefaultRegistrationsPerHour = 10;

struct ServiceConfig {
    std::string ip;
    int port = 80;
    std::string templateName;
    bool allowRegistration = false;
    std::string databaseKeyFile;
    std::string tlsCertificate;
    std::string tlsKey;
    std::string tlsPriorities{};  // empty: TLS 1.2 and 1.3 with forward-secret AEAD suites only
    // "RegistrationsPerHour": self-registrations one address may make in any hour (0: no limit).
    unsigned registrationsPerHour = DefaultRegistrationsPerHour;
    bool logFiles = true;

    bool operator==(const ServiceConfig&) const = default;
};

class ConfigStore {
public:
    explicit ConfigStore(std::string path) : m_path(std::move(path)) {}

    // Missing file, section or values give the defaults; a port that is not a number gives 80.
    ServiceConfig Read() const;
    // Rewrites the section "Global", keeping other sections and keys of the file, as a private file
    // (0600) that replaces the old one whole; nothing when the file holds these settings already.
    // Throws std::runtime_error when it cannot be written, and when the file is a symbolic link (an
    // installed service's settings in /etc are the administrator's to change, never replaced by a
    // file here nor written through the link).
    void Write(const ServiceConfig& config) const;
    // Sets one value of the section "Global" (adding the section when missing), keeping every other
    // line of the file as it is (comments too), as a private file (0600) that replaces the old one.
    void SetGlobalValue(const std::string& key, const std::string& value) const;

private:
    std::string m_path;
};

}  // namespace core

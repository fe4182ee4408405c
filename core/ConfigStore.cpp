#include "core/ConfigStore.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/AddressText.h"
#include "core/AsciiText.h"
#include "core/PrivateFile.h"

namespace core {

namespace {

constexpr const char* GlobalSection = "Global";

bool IsSectionLine(const std::string& line, std::string* name = nullptr) {
    const std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') {
        return false;
    }
    if (name != nullptr) {
        *name = trimmed.substr(1, trimmed.size() - 2);
    }
    return true;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// A port that is not a whole number in range keeps the default.
int ReadPort(const std::string& value) {
    return ParsePort(value).value_or(ServiceConfig{}.port);
}

}  // namespace

ServiceConfig ConfigStore::Read() const {
    ServiceConfig config;
    bool inGlobal = false;
    for (const std::string& line : ReadLines(m_path)) {
        std::string section;
        if (IsSectionLine(line, &section)) {
            inGlobal = EqualsNoCase(section, GlobalSection);
            continue;
        }
        const auto equals = line.find('=');
        if (!inGlobal || equals == std::string::npos) {
            continue;
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (EqualsNoCase(key, "IP")) {
            config.ip = value;
        } else if (EqualsNoCase(key, "Port")) {
            config.port = ReadPort(value);
        } else if (EqualsNoCase(key, "Template")) {
            config.templateName = value;
        } else if (EqualsNoCase(key, "Registration")) {
            config.allowRegistration = value == "1";
        } else if (EqualsNoCase(key, "DatabaseKeyFile")) {
            config.databaseKeyFile = value;
        } else if (EqualsNoCase(key, "TLSCertificate")) {
            config.tlsCertificate = value;
        } else if (EqualsNoCase(key, "TLSKey")) {
            config.tlsKey = value;
        } else if (EqualsNoCase(key, "TLSPriorities")) {
            config.tlsPriorities = value;
        } else if (EqualsNoCase(key, "LogFiles")) {
            config.logFiles = value != "0";
        }
    }
    return config;
}

void ConfigStore::Write(const ServiceConfig& config) const {
    std::error_code error;
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(m_path, error));
    if (exists && Read() == config) {
        return;
    }
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(m_path, error))) {
        const std::string target = std::filesystem::read_symlink(m_path, error).string();
        throw std::runtime_error(m_path + " is a link to " + target + ": change the settings there");
    }
    std::ostringstream out;
    bool skipping = false;
    for (const std::string& line : ReadLines(m_path)) {
        std::string section;
        if (IsSectionLine(line, &section)) {
            skipping = EqualsNoCase(section, GlobalSection);
        }
        if (!skipping) {
            out << line << "\r\n";
        }
    }
    out << "[Global]\r\nIP=" << config.ip << "\r\nPort=" << config.port
        << "\r\nTemplate=" << config.templateName << "\r\nRegistration=" << (config.allowRegistration ? 1 : 0)
        << "\r\n";
    if (!config.databaseKeyFile.empty()) {
        out << "DatabaseKeyFile=" << config.databaseKeyFile << "\r\n";
    }
    if (!config.tlsCertificate.empty() || !config.tlsKey.empty()) {
        out << "TLSCertificate=" << config.tlsCertificate << "\r\nTLSKey=" << config.tlsKey << "\r\n";
    }
    if (!config.tlsPriorities.empty()) {
        out << "TLSPriorities=" << config.tlsPriorities << "\r\n";
    }
    if (!config.logFiles) {
        out << "LogFiles=0\r\n";
    }
    // Written aside and renamed, so a crash never leaves half a settings file; private, since it
    // names the key file.
    WritePrivateFile(m_path, out.str());
}

}  // namespace core

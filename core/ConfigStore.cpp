/*
 * Reads and writes the Global section of a line-based INI file. Read scans every line into a
 * ServiceConfig and falls back to its defaults. Write rebuilds the whole section from a
 * ServiceConfig and appends it after the other sections, while SetGlobalValue edits one key in
 * place and keeps every other line. Both writers read the current file first and hand the full new
 * text, with CRLF line ends, to WritePrivateFile.
 */
#include "core/ConfigStore.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/AddressText.h"
#include "core/AsciiText.h"
#include "core/NumberText.h"
#include "core/PrivateFile.h"

namespace core {

namespace {

constexpr const char* GlobalSection = "Global";

bool IsSectionLine(const std::string& line, std::string* name = nullptr) {
    const std::string trimmed = Trim(line);
    // A bare "[]" passes with an empty name.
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
    // A missing or unreadable file gives no lines, so callers see an empty file; a trailing '\r'
    // is cut so CRLF files read like LF ones.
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
    // ServiceConfig{}.port is the default 80, so "0" or "70000" read as 80.
    return ParsePort(value).value_or(ServiceConfig{}.port);
}

// A count that is not a whole number from 0 to 1,000,000 keeps the default.
unsigned ReadCount(const std::string& value, unsigned fallback) {
    const auto count = ParseInteger(value);
    // E.g. "-5" or "2000000" give the fallback, while "0" is kept.
    return count && *count >= 0 && *count <= 1000000 ? static_cast<unsigned>(*count) : fallback;
}

}  // namespace

ServiceConfig ConfigStore::Read() const {
    ServiceConfig config;
    bool inGlobal = false;
    for (const std::string& line : ReadLines(m_path)) {
        std::string section;
        if (IsSectionLine(line, &section)) {
            // Lines before any section header, and lines in other sections, are ignored; a key
            // given twice keeps its last value.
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
            // Only exactly "1" turns registration on, while any LogFiles value other than "0"
            // keeps logging on.
            config.allowRegistration = value == "1";
        } else if (EqualsNoCase(key, "RegistrationsPerHour")) {
            config.registrationsPerHour = ReadCount(value, DefaultRegistrationsPerHour);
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
    // symlink_status looks at the link itself, so even a link whose target is missing counts as
    // existing.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(m_path, error));
    // Compares through Read, so the file is left alone when its parsed values already match,
    // whatever its layout or comments.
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
            // Every section named Global, in any case, is dropped with all its lines, comments
            // included; the new section goes at the end.
            skipping = EqualsNoCase(section, GlobalSection);
        }
        if (!skipping) {
            out << line << "\r\n";
        }
    }
    out << "[Global]\r\nIP=" << config.ip << "\r\nPort=" << config.port
        << "\r\nTemplate=" << config.templateName << "\r\nRegistration=" << (config.allowRegistration ? 1 : 0)
        << "\r\n";
    // Keys at their default values are left out, except that both TLS lines go out when either one
    // is set.
    if (config.registrationsPerHour != DefaultRegistrationsPerHour) {
        out << "RegistrationsPerHour=" << config.registrationsPerHour << "\r\n";
    }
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

void ConfigStore::SetGlobalValue(const std::string& key, const std::string& value) const {
    std::vector<std::string> lines = ReadLines(m_path);
    const std::string setting = key + "=" + value;
    std::optional<std::size_t> globalEnd;  // one past the last line of the section
    bool inGlobal = false;
    bool replaced = false;
    // Only the first Global section is searched, and the loop stops at the first matching key.
    for (std::size_t i = 0; i < lines.size() && !replaced; ++i) {
        std::string section;
        if (IsSectionLine(lines[i], &section)) {
            inGlobal = EqualsNoCase(section, GlobalSection) && !globalEnd;
            if (inGlobal) {
                // Until the next header is met, the section runs to the end of the file.
                globalEnd = lines.size();
            } else if (globalEnd && *globalEnd == lines.size()) {
                globalEnd = i;
            }
            continue;
        }
        const auto equals = lines[i].find('=');
        if (inGlobal && equals != std::string::npos && EqualsNoCase(Trim(lines[i].substr(0, equals)), key)) {
            lines[i] = setting;
            replaced = true;
        }
    }
    if (!replaced && !globalEnd) {
        lines.push_back("[" + std::string(GlobalSection) + "]");
        lines.push_back(setting);
    } else if (!replaced) {
        // After the section's last value, before the blank lines that end it.
        std::size_t at = *globalEnd;
        // E.g. the lines "[Global]", "IP=", "", "[Other]" give globalEnd 3; the blank line moves
        // the insert to 2, straight after "IP=".
        while (at > 0 && Trim(lines[at - 1]).empty()) {
            --at;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), setting);
    }
    std::ostringstream out;
    for (const std::string& line : lines) {
        out << line << "\r\n";
    }
    WritePrivateFile(m_path, out.str());
}

}  // namespace core

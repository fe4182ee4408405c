#include "core/DatabaseKey.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/ConfigStore.h"
#include "core/EncipheredText.h"

namespace core {

namespace {
// The built-in default key, kept enciphered so it does not stand in the program file as plain text.
constexpr const char* EncipheredDefaultKey =
    "1700000000000000E16588BD8C1EBD756B53F93117DBA7E92611CB6E95025A2833FC5D0A91B1DB48";
constexpr const char* PassPhrase = "MoHeSoftware";

std::string ReadKeyFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw std::runtime_error("The database key file \"" + path + "\" cannot be read.");
    }
    // A key others can read protects nothing.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw std::runtime_error("The database key file \"" + path +
                                 "\" may be read by others; allow its owner only (chmod 600).");
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    std::string key = content.str();
    // An editor's final line break is not part of the key.
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) {
        key.pop_back();
    }
    if (!in || key.empty()) {
        throw std::runtime_error("The database key file \"" + path + "\" holds no key.");
    }
    return key;
}

}  // namespace

std::string DefaultDatabaseKey() {
    return DecipherText(EncipheredDefaultKey, PassPhrase);
}

std::string ProgramPassPhrase() {
    return PassPhrase;
}

std::string DatabaseKey() {
    const char* fromEnvironment = std::getenv(DatabaseKeyVariable);
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return DefaultDatabaseKey();
}

TDatabaseKeyChoice ChooseDatabaseKey(const std::string& keyFile) {
    if (!keyFile.empty()) {
        return {ReadKeyFile(keyFile), false};
    }
    const char* fromEnvironment = std::getenv(DatabaseKeyVariable);
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return {fromEnvironment, false};
    }
    return {DefaultDatabaseKey(), true};
}

std::string ConfiguredKeyFile(const ProgramPaths& paths) {
    const std::string keyFile = ConfigStore(paths.ConfigPath()).Read().databaseKeyFile;
    if (keyFile.empty() || std::filesystem::path(keyFile).is_absolute()) {
        return keyFile;
    }
    return paths.ProgramFolder() + keyFile;
}

std::string BuiltInKeyWarning() {
    return std::string(
               "WARNING: the database is encrypted with the built-in key, which anyone with this "
               "program can recover. Set the environment variable ") +
           DatabaseKeyVariable +
           " or name a key file (mode 0600) with DatabaseKeyFile in Config.ini or --db-key-file, before "
           "the database is created.";
}

}  // namespace core

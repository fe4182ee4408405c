/*
 * Chooses the key for the database files and builds every message that mentions where it came
 * from. ChooseDatabaseKey tries three sources in order: a key file, then the environment variable,
 * then the built-in default, which is deciphered anew on each call. A key file is accepted only if
 * it is a regular file with no group or other permission bits and still holds a key after trailing
 * line breaks are stripped. The messages name the source and the path, never the key.
 */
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
// DecipherText uses this to decipher the default key, and ProgramPassPhrase hands it to the
// program's other enciphered texts.
constexpr const char* PassPhrase = "MoHeSoftware";

// stat follows links, so a link to an owner-only regular file passes, and the mode checked is the
// target's; a missing file or a folder is refused here.
std::string ReadKeyFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw std::runtime_error("The database key file \"" + path + "\" cannot be read.");
    }
    // A key others can read protects nothing.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        // Any group or other bit refuses the file: mode 0640 has 040 set and fails, while 0600 and
        // 0400 pass.
        throw std::runtime_error("The database key file \"" + path +
                                 "\" may be read by others; allow its owner only (chmod 600).");
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    std::string key = content.str();
    // An editor's final line break is not part of the key.
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) {
        // "abc\r\n" becomes "abc"; a file holding only line breaks ends up empty and is refused
        // below.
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

// Never looks at a key file; an empty variable counts as unset.
std::string DatabaseKey() {
    const char* fromEnvironment = std::getenv(DatabaseKeyVariable);
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return DefaultDatabaseKey();
}

// builtIn is true only for the last fallback, and keyFile is filled only when the key came from a
// file, so the messages below can name the source.
TDatabaseKeyChoice ChooseDatabaseKey(const std::string& keyFile) {
    if (!keyFile.empty()) {
        return {ReadKeyFile(keyFile), false, keyFile};
    }
    const char* fromEnvironment = std::getenv(DatabaseKeyVariable);
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return {fromEnvironment, false};
    }
    return {DefaultDatabaseKey(), true};
}

// The relative name is appended to ProgramFolder() as a string: with "/srv/q/" and "db.key" the
// result is "/srv/q/db.key".
std::string ConfiguredKeyFile(const ProgramPaths& paths) {
    const std::string keyFile = ConfigStore(paths.ConfigPath()).Read().databaseKeyFile;
    if (keyFile.empty() || std::filesystem::path(keyFile).is_absolute()) {
        return keyFile;
    }
    return paths.ProgramFolder() + keyFile;
}

// A recorded key file takes precedence over the builtIn flag when naming the source.
std::string KeySource(const TDatabaseKeyChoice& choice) {
    if (!choice.keyFile.empty()) {
        return "the key file \"" + choice.keyFile + "\"";
    }
    return choice.builtIn ? std::string("the built-in key")
                          : std::string("the environment variable ") + DatabaseKeyVariable;
}

std::string KeySourceZh(const TDatabaseKeyChoice& choice) {
    if (!choice.keyFile.empty()) {
        return "密钥文件 \"" + choice.keyFile + "\"";
    }
    return choice.builtIn ? std::string("程序内置的密钥") : std::string("环境变量 ") + DatabaseKeyVariable;
}

std::string WrongKeyMessage(const TDatabaseKeyChoice& choice, const std::string& path) {
    return "wrong database key (or a damaged file): \"" + path + "\" does not open with " + KeySource(choice);
}

std::string WrongKeyMessageZh(const TDatabaseKeyChoice& choice, const std::string& path) {
    return "数据库密钥不对（或文件已损坏）：\"" + path + "\" 无法用" + KeySourceZh(choice) + "打开。";
}

// od prints 32 random bytes as hex and tr removes the spaces and newlines, so 64 hex characters
// reach the server's standard input along with --home and --change-key; both paths are
// single-quoted for the shell.
std::string ChangeKeyCommand(const ProgramPaths& paths) {
    return "od -An -tx1 -N32 /dev/urandom | tr -d ' \\n' | '" + ProgramPaths::ExecutableFolder() +
           "questionnaire-server' --home '" + paths.ProgramFolder() + "' --change-key";
}

std::string BuiltInKeyWarning(const ProgramPaths& paths) {
    return "WARNING: the database is encrypted with the built-in key, which anyone with this program can "
           "recover. Give this folder a random key of its own (with no program running on it): " +
           ChangeKeyCommand(paths);
}

std::string BuiltInKeyWarningZh(const ProgramPaths& paths) {
    return "数据库使用程序内置的密钥加密，任何拥有本程序的人都能解开。请在没有程序使用该文件夹时，用下面的命"
           "令"
           "为它换上随机的密钥：\n" +
           ChangeKeyCommand(paths);
}

}  // namespace core

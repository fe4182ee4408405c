#include "core/DatabaseKey.h"

#include <cstdlib>

#include "core/EncipheredText.h"

namespace core {

namespace {
// The built-in default key, kept enciphered so it does not stand in the program file as plain text.
constexpr const char* EncipheredDefaultKey =
    "1700000000000000E16588BD8C1EBD756B53F93117DBA7E92611CB6E95025A2833FC5D0A91B1DB48";
constexpr const char* PassPhrase = "MoHeSoftware";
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

}  // namespace core

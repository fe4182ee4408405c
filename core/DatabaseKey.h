#pragma once
// The key of both database files: the environment variable QUESTIONNAIRE_DB_KEY when set, otherwise
// the built-in default kept enciphered in the program. Never write it to the log.

#include <string>

namespace core {

inline constexpr const char* DatabaseKeyVariable = "QUESTIONNAIRE_DB_KEY";

std::string DatabaseKey();
// The built-in default, deciphered.
std::string DefaultDatabaseKey();
// Texts of the program kept enciphered (the default key, the product name) use this pass phrase.
std::string ProgramPassPhrase();

}  // namespace core

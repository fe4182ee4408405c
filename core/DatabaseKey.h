#pragma once
// The key of both database files: a key file when one is named (command line or Config.ini), else
// the environment variable QUESTIONNAIRE_DB_KEY when set, otherwise the built-in default kept
// enciphered in the program. Never write the key to the log.

#include <string>

#include "core/ProgramPaths.h"

namespace core {

inline constexpr const char* DatabaseKeyVariable = "QUESTIONNAIRE_DB_KEY";

// The key and where it came from.
struct TDatabaseKeyChoice {
    std::string key;
    // The built-in key: anyone with the program can recover it, so the files are not protected.
    bool builtIn = false;
    // The key file it was read from; empty for the environment variable and the built-in key.
    std::string keyFile{};
};

// Where the key came from, for messages: "the key file \"F\"", "the environment variable ...",
// "the built-in key"; KeySourceZh says the same in Chinese.
std::string KeySource(const TDatabaseKeyChoice& choice);
std::string KeySourceZh(const TDatabaseKeyChoice& choice);
// The message for a database file that the chosen key does not open (SqliteKeyError).
std::string WrongKeyMessage(const TDatabaseKeyChoice& choice, const std::string& path);
std::string WrongKeyMessageZh(const TDatabaseKeyChoice& choice, const std::string& path);

// The environment variable, else the built-in key.
std::string DatabaseKey();
// keyFile: the key file named by the administrator, empty for none. Throws std::runtime_error with
// a message for the administrator when the file cannot be read, is empty, or can be read by anyone
// but its owner (it must be mode 0600).
TDatabaseKeyChoice ChooseDatabaseKey(const std::string& keyFile);
// The key file named by "DatabaseKeyFile" in the folder's Config.ini, relative to the program
// folder unless absolute; empty when none is named.
std::string ConfiguredKeyFile(const ProgramPaths& paths);
// The warning both programs give at start while the built-in key is in use; it names the command that
// moves the folder to a key of its own.
std::string BuiltInKeyWarning(const ProgramPaths& paths);
std::string BuiltInKeyWarningZh(const ProgramPaths& paths);
// The one command that gives the folder a random key of its own.
std::string ChangeKeyCommand(const ProgramPaths& paths);
// The built-in default, deciphered.
std::string DefaultDatabaseKey();
// Texts of the program kept enciphered (the default key, the product name) use this pass phrase.
std::string ProgramPassPhrase();

}  // namespace core

#pragma once
// Layout, creation, version check, rebuild and upgrade of the questionnaire database.

#include <string>

#include "core/AdminPrompt.h"
#include "core/DatabaseFileCheck.h"
#include "core/LogFile.h"
#include "core/SqliteDB.h"

namespace core {

inline constexpr const char* CurrentDatabaseVersion = "1.1";

// Where the database lives and with which key; the safety copy lies beside it.
struct DatabaseLocation {
    std::string path;        // Database/Questionnaire.db
    std::string backupPath;  // Database/Questionnaire.bak
    std::string key;
};

enum class StartDecision { Continue, EndProgram };

// Creates the whole schema with the seed rows in a new file. On error: log, warning, false.
bool CreateDatabase(const DatabaseLocation& location, IAdminPrompt& prompt, TLogFile& log);

// Adds the marks of answers marked by hand (table AnswerMark and its triggers) when the file lacks
// them; does nothing otherwise. Throws SqliteError.
void AddMarkTable(TSqliteConnection& connection);

// Adds the table of posts' submission ids when the file lacks it. Throws SqliteError.
void AddSubmissionTable(TSqliteConnection& connection);

// The version text of an open database: "MainVersion.SubVersion" of the newest DBVersion row,
// "" when the table is empty, "0" without the table. Throws SqliteError.
std::string ReadDatabaseVersion(TSqliteConnection& connection);

// Start-up check: missing file, invalid file, version not 1.1 (asks, then rebuilds or upgrades).
StartDecision CheckDatabaseVersion(TSqliteDB& db, const DatabaseLocation& location, IAdminPrompt& prompt);

// Rebuild for an unknown version, upgrade from 1.0, nothing for 1.1.
StartDecision UpdateDatabase(const std::string& version, const DatabaseLocation& location,
                             IAdminPrompt& prompt, TLogFile& log);

}  // namespace core

/*
 * Holds the paths, key, log and opened database for a one-shot command. Open must succeed before
 * Db is used, since m_db stays null until then.
 */
#include "app/server/CommandDatabase.h"

#include <filesystem>
#include <iostream>

#include "app/server/ConsolePrompt.h"
#include "core/DatabaseSchema.h"

namespace app {

CommandDatabase::CommandDatabase(const std::string& home, std::string key)
    : m_paths(home), m_key(std::move(key)), m_log(m_paths.LogFolder()) {}

bool CommandDatabase::Open() {
    const core::DatabaseLocation location{m_paths.DatabasePath(), m_paths.DatabaseBackupPath(), m_key};
    if (!std::filesystem::exists(location.path)) {
        std::cerr << "questionnaire-server: no database at " << location.path << std::endl;
        return false;
    }
    m_db = std::make_unique<core::TSqliteDB>(location.path, location.key, m_log);
    // false makes the console prompt answer No to any upgrade question.
    ConsolePrompt prompt(m_log, false);
    if (core::CheckDatabaseVersion(*m_db, location, prompt) == core::StartDecision::EndProgram) {
        std::cerr << "questionnaire-server: the database at " << location.path << " cannot be used"
                  << std::endl;
        return false;
    }
    return true;
}

}  // namespace app

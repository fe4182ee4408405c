#pragma once
// The program folder's database for a command that runs once and ends (an import, an export, a
// publish): no instance lock, since SQLite's own file locks let it run beside a running service.

#include <memory>
#include <string>

#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "core/SqliteDB.h"

namespace app {

class CommandDatabase {
public:
    CommandDatabase(const std::string& home, std::string key);

    // Opens the database and checks its version (never upgrading it). False, with one line on
    // standard error, when it is missing or cannot be used.
    bool Open();

    core::TSqliteDB& Db() { return *m_db; }
    core::TLogFile& Log() { return m_log; }
    const core::ProgramPaths& Paths() const { return m_paths; }

private:
    core::ProgramPaths m_paths;
    std::string m_key;
    core::TLogFile m_log;
    std::unique_ptr<core::TSqliteDB> m_db;
};

}  // namespace app

#pragma once
// A fresh encrypted questionnaire database in a temporary program folder, and a way to look at a
// database file from outside through the sqlcipher shell.

#include <memory>
#include <string>

#include "core/DatabaseSchema.h"
#include "core/LogFile.h"
#include "core/SqliteDB.h"
#include "tests/support/TempProgramFolder.h"

namespace testsupport {

class TestDatabase {
public:
    // Creates Database/Questionnaire.db with the schema and seed rows, and opens the shared object.
    TestDatabase();

    const TempProgramFolder& Folder() const { return m_folder; }
    core::DatabaseLocation Location() const;
    core::TSqliteDB& Db() { return *m_db; }
    core::TLogFile& Log() { return m_log; }
    // The log lines written so far (UTF-8).
    std::string LogText() const;

private:
    TempProgramFolder m_folder;
    core::TLogFile m_log;
    std::unique_ptr<core::TSqliteDB> m_db;
};

// Runs SQL through the sqlcipher shell with the key and returns what it printed (GBK bytes as
// stored); the exit status is returned through `status`.
std::string RunSqlcipherShell(const std::string& databasePath, const std::string& key, const std::string& sql,
                              int* status = nullptr);

}  // namespace testsupport

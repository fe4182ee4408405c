#pragma once
// The one database object of the process: owns the shared connection and adds operations that
// catch errors and write them to the program log.

#include <cstdint>
#include <memory>
#include <string>

#include "core/LogFile.h"
#include "core/SqliteConnection.h"
#include "core/SqliteGroupCommit.h"

namespace core {

inline constexpr const char* RequestLockName = "Mutex_Questionnaire";

class TSqliteDB {
public:
    // Opens the connection and switches the file to the write-ahead log (a file of an earlier build
    // is converted here, with nothing asked); an open failure throws SqliteError.
    TSqliteDB(const std::string& path, const std::string& key, TLogFile& log);

    // Begin, execute, commit; on error logs, rolls back and returns false.
    bool ExecInTransaction(const std::string& sql, const SqlParams& params = {});
    // nullptr (and a log line) on error.
    std::unique_ptr<TSqliteTable> Query(const std::string& sql, const SqlParams& params = {});
    std::string QueryString(const std::string& sql, const SqlParams& params = {});
    std::int64_t QueryInt(const std::string& sql, const SqlParams& params = {});

    TSqliteConnection& Connection() { return *m_connection; }
    // Posts are stored through it: many in one durable commit, each in its own savepoint.
    TGroupCommit& GroupCommit() { return *m_groupCommit; }
    const std::string& Path() const { return m_path; }
    TLogFile& Log() { return m_log; }

private:
    std::string m_path;
    TLogFile& m_log;
    std::unique_ptr<TSqliteConnection> m_connection;
    std::unique_ptr<TGroupCommit> m_groupCommit;
};

}  // namespace core

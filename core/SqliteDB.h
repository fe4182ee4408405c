#pragma once
// The one database object of the process: owns the shared connection and adds operations that
// catch errors and write them to the program log.

#include <cstdint>
#include <memory>
#include <string>

#include "core/LogFile.h"
#include "core/SqliteConnection.h"

namespace core {

inline constexpr const char* RequestLockName = "Mutex_Questionnaire";

class TSqliteDB {
public:
    // Opens the connection; an open failure throws SqliteError.
    TSqliteDB(const std::string& path, const std::string& key, TLogFile& log);

    // Begin, execute, commit; on error logs, rolls back and returns false.
    bool ExecInTransaction(const std::string& sql, const SqlParams& params = {});
    // nullptr (and a log line) on error.
    std::unique_ptr<TSqliteTable> Query(const std::string& sql, const SqlParams& params = {});
    std::string QueryString(const std::string& sql, const SqlParams& params = {});
    std::int64_t QueryInt(const std::string& sql, const SqlParams& params = {});

    TSqliteConnection& Connection() { return *m_connection; }
    const std::string& Path() const { return m_path; }
    TLogFile& Log() { return m_log; }

private:
    std::string m_path;
    TLogFile& m_log;
    std::unique_ptr<TSqliteConnection> m_connection;
};

}  // namespace core

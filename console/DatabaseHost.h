#pragma once
// Owns the one database object of the process. Maintenance closes it while the file is moved or
// replaced and opens a new one on the same path afterwards.

#include <memory>

#include "core/DatabaseSchema.h"
#include "core/LogFile.h"
#include "core/SqliteDB.h"

namespace console {

class TDatabaseHost {
public:
    TDatabaseHost(core::DatabaseLocation location, core::TLogFile& log)
        : m_location(std::move(location)), m_log(log) {}
    ~TDatabaseHost() { Close(); }
    TDatabaseHost(const TDatabaseHost&) = delete;
    TDatabaseHost& operator=(const TDatabaseHost&) = delete;

    // A new database object on the path with the key and the request lock; throws SqliteError.
    void Open();
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    // Only while open.
    core::TSqliteDB& Db() { return *m_db; }

    const core::DatabaseLocation& Location() const { return m_location; }
    core::TLogFile& Log() { return m_log; }

private:
    core::DatabaseLocation m_location;
    core::TLogFile& m_log;
    std::unique_ptr<core::TSqliteDB> m_db;
};

}  // namespace console

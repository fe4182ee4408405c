#pragma once
// Owns the one database object of the process. Maintenance closes it while the file is moved or
// replaced and opens a new one on the same path afterwards.

#include <memory>

#include "core/DatabaseSchema.h"
#include "core/LogFile.h"
#include "core/SqliteDB.h"

namespace core {

class TDatabaseHost {
public:
    TDatabaseHost(DatabaseLocation location, TLogFile& log) : m_location(std::move(location)), m_log(log) {}
    ~TDatabaseHost() { Close(); }
    TDatabaseHost(const TDatabaseHost&) = delete;
    TDatabaseHost& operator=(const TDatabaseHost&) = delete;

    // A new database object on the path with the key and the request lock; throws SqliteError.
    void Open();
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    // Only while open.
    TSqliteDB& Db() { return *m_db; }

    const DatabaseLocation& Location() const { return m_location; }
    TLogFile& Log() { return m_log; }

private:
    DatabaseLocation m_location;
    TLogFile& m_log;
    std::unique_ptr<TSqliteDB> m_db;
};

}  // namespace core

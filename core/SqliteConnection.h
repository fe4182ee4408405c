#pragma once
// One connection to an SQLCipher database file. Converts SQL text and text values between
// UTF-8 (callers) and GBK (the file). Every failure is a SqliteError: a message text and, when the
// failure is SQLite's, its result codes.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/LogFile.h"
#include "core/SqliteError.h"
#include "core/SqliteRow.h"
#include "core/SqliteTable.h"

struct sqlite3;
struct sqlite3_stmt;

namespace core {

// How long a statement waits for a file another connection holds before it fails.
inline constexpr int DefaultBusyTimeoutMs = 1000;

// The file is encrypted under another key (or is not a database at all: SQLCipher cannot tell the
// two apart).
class SqliteKeyError : public SqliteError {
public:
    using SqliteError::SqliteError;
};
// A bound parameter: NULL, integer, floating number or UTF-8 text.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using SqlParams = std::vector<SqlValue>;

// What the file held when a figure was computed from it: equal stamps of one connection mean that
// nothing was written in between, by this connection or by any other (another thread's or
// process's connection). A connection opened again (after a restore) never repeats a stamp.
struct TChangeStamp {
    std::uint64_t connection = 0;   // serial number of the connection in the process
    std::int64_t ownChanges = 0;    // rows this connection inserted, updated or deleted
    std::int64_t otherCommits = 0;  // SQLite's data version: moves on commits of other connections
    bool operator==(const TChangeStamp&) const = default;
};

// Deferred for reads and for writes in this process only; immediate for a write that another process
// may race (the one-shot commands beside a running service).
enum class TransactionMode { Deferred, Immediate };

// Every connection offers the SQL function Contains(text, search): 1 when the text contains the
// search as LikeContains finds it (on UTF-8 text, so Chinese is found; "%" and "_" in the search
// are wildcards), 0 otherwise and for NULL.
class TSqliteConnection {
public:
    // Opens (creating the file and its folder when missing), sets the busy time-out, applies
    // the key. A plain database opened with a key is encrypted with that key. A non-empty lock
    // name gives the connection its request lock (a recursive mutex) for its whole life: every
    // statement then takes it, so statements of one thread never run inside another thread's
    // transaction. Failures that cannot be thrown (a guard's rollback) go to failureLog when one
    // is given. Throws "Failed to open database \"path\" : message".
    TSqliteConnection(const std::string& path, int busyTimeoutMs, const std::string& key,
                      const std::string& lockName = {}, TLogFile* failureLog = nullptr);
    // Rolls back an open transaction and closes the file; never throws.
    ~TSqliteConnection();
    TSqliteConnection(const TSqliteConnection&) = delete;
    TSqliteConnection& operator=(const TSqliteConnection&) = delete;

    // One statement that returns no rows.
    void Execute(std::string_view sql, const SqlParams& params = {});
    // Runs several statements separated by ";" (no parameters), for schema scripts.
    void ExecuteScript(std::string_view sql);
    // Runs a SELECT to its end.
    std::unique_ptr<TSqliteTable> GetTable(std::string_view sql, const SqlParams& params = {});
    // Runs a SELECT and hands each row to `visit` as it is stepped, holding no more than one row:
    // for reads of many rows whose values are used once (the statistics of a large topic).
    void ForEachRow(std::string_view sql, const SqlParams& params,
                    const std::function<void(TSqliteRow&)>& visit);
    // As ForEachRow, with each row as a table that holds only that row, read as GetTable reads it
    // (fields by name, values by declared type); a large result is never held whole.
    void ForEachTableRow(std::string_view sql, const SqlParams& params,
                         const std::function<void(const TSqliteTable& row)>& onRow);
    // First column of the first row; 0 / empty when there is no row.
    std::int64_t GetTableInt(std::string_view sql, const SqlParams& params = {});
    std::string GetTableString(std::string_view sql, const SqlParams& params = {});

    // "BEGIN TRANSACTION;" etc. Begin while a transaction is open throws "Transaction already open".
    // An immediate transaction takes the write lock at its start: another process's commit between
    // its first read and its first write cannot refuse it (on the write-ahead log such a transaction
    // fails at once, whatever the busy timeout).
    void BeginTransaction(TransactionMode mode = TransactionMode::Deferred);
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }
    std::int64_t LastInsertRowId() const;
    // Read inside the transaction that reads the figures, so a write after it shows as a change.
    TChangeStamp ChangeStamp();
    // Hands back the memory of the cached pages no statement is using; they are read from the file
    // again when needed. For after a one-off read of many rows that will not be read again soon.
    void ReleaseCacheMemory();

    // Switches the file to the write-ahead log (readers never block the writer, one sync per
    // commit) and keeps commits durable; false, with the reason logged, when the file keeps its
    // rollback journal (another program holds it open in that mode).
    bool UseWriteAheadLog();
    // "wal", "delete", ... as SQLite names the file's journal mode.
    std::string JournalMode();
    // Copies the write-ahead log into the file and empties it (nothing in rollback-journal mode).
    void Checkpoint();
    // Asks SQLite itself: some failures (a full disk, an I/O error) end the whole transaction.
    bool TransactionActive() const;

    const std::string& LockName() const { return m_lockName; }
    const std::string& Path() const { return m_path; }

private:
    // Taken only through TTransaction, TRequestLockGuard (SqliteTransaction.h) and each statement's
    // own guard.
    friend class TTransaction;
    friend class TRequestLockGuard;
    friend class TGroupCommit;
    void Lock();
    void Unlock();
    void LogFailure(const std::string& message) noexcept;

    void Open(const std::string& key);
    void ApplyDurableSync();
    void Close() noexcept;
    void ReplaceWithExport(const std::string& key);
    sqlite3_stmt* Prepare(std::string_view sql, const SqlParams& params);
    // Steps a SELECT: true with a row to read, false at its end; throws on a failure.
    bool StepRow(sqlite3_stmt* statement, std::string_view sql);
    [[noreturn]] void Fail(int code, std::string_view sql) const;

    class StatementLock;

    std::string m_path;
    std::uint64_t m_serial;
    int m_busyTimeoutMs;
    sqlite3* m_db = nullptr;
    bool m_inTransaction = false;
    std::string m_lockName;
    TLogFile* m_failureLog;
    std::unique_ptr<std::recursive_mutex> m_lock;
};

}  // namespace core

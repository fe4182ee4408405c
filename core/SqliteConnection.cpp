#include "core/SqliteConnection.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "core/AsciiText.h"
#include "core/Gbk.h"
#include "core/LikeContains.h"

namespace fs = std::filesystem;

namespace core {

namespace {

// Page cache of the connection, negative: in KiB (64 MiB). SQLCipher decrypts every page it reads
// into the cache; with the default of about 2 MB the statistics of a large topic dropped and
// decrypted the answer pages again on every pass. Memory is taken only as pages are read.
constexpr int PageCacheSize = -65536;

// A database file that does not exist yet is made empty, readable by its owner only, before SQLite
// opens it (SQLite takes an empty file as a new database and gives its journal the same mode).
void CreatePrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
}

// Declared column types decide the kind of every value of a column; see TSqliteTable.
ValueKind KindOfDeclaredType(const char* declared, int firstStorageClass) {
    if (declared == nullptr) {
        switch (firstStorageClass) {
            case SQLITE_INTEGER:
                return ValueKind::Integer;
            case SQLITE_FLOAT:
                return ValueKind::Float;
            case SQLITE_BLOB:
                return ValueKind::Blob;
            case SQLITE_TEXT:
                return ValueKind::Text;
            default:
                return ValueKind::Null;  // decided by each value's own storage class
        }
    }
    auto is = [declared](std::string_view name) { return EqualsNoCase(declared, name); };
    if (is("INTEGER") || is("BOOLEAN")) {
        return ValueKind::Integer;
    }
    if (is("NUMERIC") || is("FLOAT") || is("DOUBLE") || is("REAL")) {
        return ValueKind::Float;
    }
    if (is("BLOB")) {
        return ValueKind::Blob;
    }
    return ValueKind::Text;
}

ValueKind KindOfStorageClass(int storageClass) {
    return KindOfDeclaredType(nullptr, storageClass);
}

SqlCell ReadCell(sqlite3_stmt* statement, int column, ValueKind kind) {
    SqlCell cell;
    const int storageClass = sqlite3_column_type(statement, column);
    if (storageClass == SQLITE_NULL) {
        return cell;
    }
    if (kind == ValueKind::Null) {
        kind = KindOfStorageClass(storageClass);
    }
    cell.kind = kind;
    switch (kind) {
        case ValueKind::Integer:
            cell.integer = sqlite3_column_int64(statement, column);
            break;
        case ValueKind::Float:
            cell.real = sqlite3_column_double(statement, column);
            break;
        case ValueKind::Text: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            cell.text = GbkToUtf8Lenient(std::string_view(text, sqlite3_column_bytes(statement, column)));
            break;
        }
        case ValueKind::Blob: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
            cell.text.assign(bytes, sqlite3_column_bytes(statement, column));
            break;
        }
        case ValueKind::Null:
            break;
    }
    return cell;
}

std::uint64_t NextConnectionSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

std::vector<std::string> ColumnNames(sqlite3_stmt* statement) {
    std::vector<std::string> names;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        names.push_back(GbkToUtf8Lenient(sqlite3_column_name(statement, i)));
    }
    return names;
}

// The kinds of the row the statement is on, by declared type where there is one.
std::vector<ValueKind> ColumnKinds(sqlite3_stmt* statement) {
    std::vector<ValueKind> kinds;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        kinds.push_back(
            KindOfDeclaredType(sqlite3_column_decltype(statement, i), sqlite3_column_type(statement, i)));
    }
    return kinds;
}

struct StatementOwner {
    sqlite3_stmt* statement;
    ~StatementOwner() { sqlite3_finalize(statement); }
};

// Contains(text, search): SQL's side of LikeContains. The stored text and the bound search arrive
// as GBK bytes (the wrapper's edge), which SQLite's own LIKE would read as UTF-8 and so miss every
// Chinese match; here both are read back into UTF-8 first. NULL contains nothing.
void ContainsFunction(sqlite3_context* context, int, sqlite3_value** values) {
    const auto text = [](sqlite3_value* value) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return GbkToUtf8Lenient(
            std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(value))));
    };
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    try {
        sqlite3_result_int(context, LikeContains(text(values[0]), text(values[1])) ? 1 : 0);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

}  // namespace

// Takes the request lock, when one exists, for the duration of one statement.
class TSqliteConnection::StatementLock {
public:
    explicit StatementLock(TSqliteConnection& connection) : m_connection(connection) { m_connection.Lock(); }
    ~StatementLock() { m_connection.Unlock(); }
    StatementLock(const StatementLock&) = delete;
    StatementLock& operator=(const StatementLock&) = delete;

private:
    TSqliteConnection& m_connection;
};

TSqliteConnection::TSqliteConnection(const std::string& path, int busyTimeoutMs, const std::string& key,
                                     const std::string& lockName, TLogFile* failureLog)
    : m_path(path),
      m_serial(NextConnectionSerial()),
      m_busyTimeoutMs(busyTimeoutMs),
      m_lockName(lockName),
      m_failureLog(failureLog) {
    if (!lockName.empty()) {
        m_lock = std::make_unique<std::recursive_mutex>();
    }
    Open(key);
}

TSqliteConnection::~TSqliteConnection() {
    Close();
}

void TSqliteConnection::Close() noexcept {
    if (m_db == nullptr) {
        return;
    }
    if (m_inTransaction || sqlite3_get_autocommit(m_db) == 0) {
        sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_inTransaction = false;
}

void TSqliteConnection::Open(const std::string& key) {
    const fs::path folder = fs::path(m_path).parent_path();
    std::error_code ignored;
    if (!folder.empty() && !fs::exists(folder, ignored)) {
        fs::create_directories(folder, ignored);
        // The folder holds the answers and the password hashes: its owner's only.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ignored);
    }
    CreatePrivateFile(m_path);
    // The codes go with the message, so a caller can still tell a busy or full file from a bad one.
    auto openFailure = [&](const std::string& message, int code, int extendedCode) {
        Close();
        return SqliteError("Failed to open database \"" + m_path + "\" : " + message, code, extendedCode);
    };
    auto lastFailure = [&] {
        return openFailure(sqlite3_errmsg(m_db), sqlite3_errcode(m_db), sqlite3_extended_errcode(m_db));
    };
    auto failureOf = [&](const SqliteError& error) {
        return openFailure(error.what(), error.Code(), error.ExtendedCode());
    };
    auto openFile = [&] {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        const int rc = sqlite3_open_v2(m_path.c_str(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            if (m_db == nullptr) {
                throw openFailure("out of memory", rc, rc);
            }
            throw lastFailure();
        }
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    };
    // SQLCipher checks a key only when the first page is read, so the schema is read to prove it.
    auto readable = [&] {
        return sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) ==
               SQLITE_OK;
    };
    openFile();
    if (!key.empty()) {
        if (sqlite3_key(m_db, key.data(), static_cast<int>(key.size())) != SQLITE_OK || !readable()) {
            // Perhaps a plain database: open it without a key and encrypt it with the given one.
            // When that fails too, the keyed attempt's error is the one that tells what is wrong
            // (a damaged file reads "malformed" there, while without the key every encrypted
            // file reads "not a database").
            const std::string keyedError = sqlite3_errmsg(m_db);
            const int keyedCode = sqlite3_errcode(m_db);
            const int keyedExtendedCode = sqlite3_extended_errcode(m_db);
            Close();
            openFile();
            if (!readable()) {
                const SqliteError failure = openFailure(keyedError, keyedCode, keyedExtendedCode);
                if ((keyedCode & 0xff) == SQLITE_NOTADB) {
                    throw SqliteKeyError(failure.what(), failure.Code(), failure.ExtendedCode());
                }
                throw failure;
            }
            try {
                ReplaceWithExport(key);
            } catch (const SqliteError& error) {
                throw failureOf(error);
            }
        }
    } else if (!readable()) {
        throw lastFailure();
    }
    if (sqlite3_create_function_v2(m_db, "Contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   ContainsFunction, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw lastFailure();
    }
    const std::string settings =
        "PRAGMA temp_store = MEMORY; PRAGMA cache_size = " + std::to_string(PageCacheSize) + ";";
    if (sqlite3_exec(m_db, settings.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw lastFailure();
    }
    try {
        ApplyDurableSync();
    } catch (const SqliteError& error) {
        throw failureOf(error);
    }
}

// A commit must survive a power cut once COMMIT has returned, since that is when a post is
// acknowledged. With the write-ahead log, FULL syncs the log at every commit (NORMAL would only sync
// at checkpoints). With a rollback journal the commit point is the journal's deletion, which only
// EXTRA makes durable by syncing the folder.
void TSqliteConnection::ApplyDurableSync() {
    const bool wal = JournalMode() == "wal";
    Execute(wal ? "PRAGMA synchronous = FULL;" : "PRAGMA synchronous = EXTRA;");
}

std::string TSqliteConnection::JournalMode() {
    return LowerAscii(GetTableString("PRAGMA journal_mode;"));
}

bool TSqliteConnection::UseWriteAheadLog() {
    StatementLock lock(*this);
    std::string mode;
    try {
        // Persistent in the file: every later connection to it, of any program, uses the log too.
        // Refused (busy) while a connection of an older program holds the file in the other mode.
        mode = LowerAscii(GetTableString("PRAGMA journal_mode = WAL;"));
        if (mode == "wal") {
            // A large transaction (a compaction) leaves the log that large; cut it back afterwards.
            GetTable("PRAGMA journal_size_limit = 67108864;");
        }
    } catch (const SqliteError& error) {
        LogFailure(error.what());
    }
    ApplyDurableSync();
    return mode == "wal";
}

bool TSqliteConnection::TransactionActive() const {
    return m_db != nullptr && sqlite3_get_autocommit(m_db) == 0;
}

void TSqliteConnection::Checkpoint() {
    StatementLock lock(*this);
    if (JournalMode() == "wal") {
        GetTable("PRAGMA wal_checkpoint(TRUNCATE);");
    }
}

// sqlite3_rekey cannot encrypt a plain file, so its content is exported into a copy under the key
// that then replaces the file. The copy lies beside the file so the rename
// stays on one disk. The connection is open on the new file afterwards.
void TSqliteConnection::ReplaceWithExport(const std::string& key) {
    const std::string copyPath = m_path + ".rekey";
    std::error_code ignored;
    fs::remove(copyPath, ignored);
    CreatePrivateFile(copyPath);
    try {
        Execute("ATTACH DATABASE ? AS rekeyed KEY ?;", {copyPath, key});
        GetTable("SELECT sqlcipher_export('rekeyed');");
        Execute("DETACH DATABASE rekeyed;");
    } catch (const SqliteError&) {
        fs::remove(copyPath, ignored);
        throw;
    }
    Close();
    fs::rename(copyPath, m_path);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(m_path.c_str(), &m_db, flags, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_key(m_db, key.data(), static_cast<int>(key.size()));
    }
    if (rc != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        const int extendedCode = m_db ? sqlite3_extended_errcode(m_db) : rc;
        Close();
        throw SqliteError("Failed to open database \"" + m_path + "\" : " + message, rc, extendedCode);
    }
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

void TSqliteConnection::Fail(int code, std::string_view sql) const {
    std::string message = sqlite3_errstr(code);
    message += " \"" + std::string(sql) + "\": ";
    message += m_db ? GbkToUtf8Lenient(sqlite3_errmsg(m_db)) : "no connection";
    const int extended = m_db ? sqlite3_extended_errcode(m_db) : code;
    throw SqliteError(message, code, (extended & 0xFF) == (code & 0xFF) ? extended : code);
}

sqlite3_stmt* TSqliteConnection::Prepare(std::string_view sql, const SqlParams& params) {
    if (m_db == nullptr) {
        throw SqliteError("Database is not open");
    }
    const std::string gbkSql = Utf8ToGbk(sql);
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, gbkSql.data(), static_cast<int>(gbkSql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        Fail(rc, sql);
    }
    StatementOwner owner{statement};
    for (size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const SqlValue& value = params[i];
        if (std::holds_alternative<std::int64_t>(value)) {
            rc = sqlite3_bind_int64(statement, index, std::get<std::int64_t>(value));
        } else if (std::holds_alternative<double>(value)) {
            rc = sqlite3_bind_double(statement, index, std::get<double>(value));
        } else if (std::holds_alternative<std::string>(value)) {
            const std::string gbk = Utf8ToGbk(std::get<std::string>(value));
            rc = sqlite3_bind_text(statement, index, gbk.data(), static_cast<int>(gbk.size()),
                                   SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(statement, index);
        }
        if (rc != SQLITE_OK) {
            Fail(rc, sql);
        }
    }
    owner.statement = nullptr;
    return statement;
}

void TSqliteConnection::Execute(std::string_view sql, const SqlParams& params) {
    StatementLock lock(*this);
    StatementOwner owner{Prepare(sql, params)};
    const int rc = sqlite3_step(owner.statement);
    m_inTransaction = sqlite3_get_autocommit(m_db) == 0;
    if (rc == SQLITE_ROW) {
        throw SqliteError("Statement returned rows \"" + std::string(sql) + "\"");
    }
    if (rc != SQLITE_DONE) {
        Fail(rc, sql);
    }
}

void TSqliteConnection::ExecuteScript(std::string_view sql) {
    StatementLock lock(*this);
    if (m_db == nullptr) {
        throw SqliteError("Database is not open");
    }
    const std::string gbkSql = Utf8ToGbk(sql);
    const int rc = sqlite3_exec(m_db, gbkSql.c_str(), nullptr, nullptr, nullptr);
    m_inTransaction = sqlite3_get_autocommit(m_db) == 0;
    if (rc != SQLITE_OK) {
        Fail(rc, sql);
    }
}

std::unique_ptr<TSqliteTable> TSqliteConnection::GetTable(std::string_view sql, const SqlParams& params) {
    StatementLock lock(*this);
    StatementOwner owner{Prepare(sql, params)};
    sqlite3_stmt* statement = owner.statement;
    const int columnCount = sqlite3_column_count(statement);
    std::vector<std::string> names = ColumnNames(statement);
    std::vector<ValueKind> kinds;
    std::vector<SqlCell> cells;
    while (StepRow(statement, sql)) {
        if (kinds.empty()) {
            kinds = ColumnKinds(statement);
        }
        for (int i = 0; i < columnCount; ++i) {
            cells.push_back(ReadCell(statement, i, kinds[i]));
        }
    }
    if (kinds.empty()) {
        kinds.assign(columnCount, ValueKind::Null);
    }
    return std::make_unique<TSqliteTable>(std::move(names), std::move(kinds), std::move(cells));
}

void TSqliteConnection::ForEachRow(std::string_view sql, const SqlParams& params,
                                   const std::function<void(TSqliteRow&)>& visit) {
    StatementLock lock(*this);
    StatementOwner owner{Prepare(sql, params)};
    TSqliteRow row(owner.statement);
    while (StepRow(owner.statement, sql)) {
        visit(row);
    }
}

void TSqliteConnection::ForEachTableRow(std::string_view sql, const SqlParams& params,
                                        const std::function<void(const TSqliteTable& row)>& onRow) {
    StatementLock lock(*this);
    StatementOwner owner{Prepare(sql, params)};
    sqlite3_stmt* statement = owner.statement;
    std::unique_ptr<TSqliteTable> row;
    while (StepRow(statement, sql)) {
        const int columnCount = sqlite3_column_count(statement);
        std::vector<SqlCell> cells;
        cells.reserve(static_cast<std::size_t>(columnCount));
        if (row == nullptr) {
            // The kinds of the first row hold for the whole result, as in GetTable.
            std::vector<ValueKind> kinds = ColumnKinds(statement);
            for (int i = 0; i < columnCount; ++i) {
                cells.push_back(ReadCell(statement, i, kinds[i]));
            }
            row = std::make_unique<TSqliteTable>(ColumnNames(statement), std::move(kinds), std::move(cells));
        } else {
            for (int i = 0; i < columnCount; ++i) {
                cells.push_back(ReadCell(statement, i, row->ColumnKind(i)));
            }
            row->ReplaceRow(std::move(cells));
        }
        onRow(*row);
    }
}

bool TSqliteConnection::StepRow(sqlite3_stmt* statement, std::string_view sql) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        return false;
    }
    if (rc == SQLITE_BUSY) {
        throw SqliteError("SQLite is Busy \"" + std::string(sql) + "\"", SQLITE_BUSY);
    }
    if (rc != SQLITE_ROW) {
        Fail(rc, sql);
    }
    return true;
}

std::int64_t TSqliteConnection::GetTableInt(std::string_view sql, const SqlParams& params) {
    auto table = GetTable(sql, params);
    return table->RowCount() == 0 || table->ColumnCount() == 0 ? 0 : table->FieldAsInteger(0);
}

std::string TSqliteConnection::GetTableString(std::string_view sql, const SqlParams& params) {
    auto table = GetTable(sql, params);
    return table->RowCount() == 0 || table->ColumnCount() == 0 ? std::string() : table->FieldAsString(0);
}

void TSqliteConnection::BeginTransaction(TransactionMode mode) {
    StatementLock lock(*this);
    if (m_inTransaction) {
        throw SqliteError("Transaction already open");
    }
    Execute(mode == TransactionMode::Immediate ? "BEGIN IMMEDIATE TRANSACTION;" : "BEGIN TRANSACTION;");
}

void TSqliteConnection::Commit() {
    Execute("COMMIT;");
}

void TSqliteConnection::Rollback() {
    Execute("ROLLBACK;");
}

std::int64_t TSqliteConnection::LastInsertRowId() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

TChangeStamp TSqliteConnection::ChangeStamp() {
    StatementLock lock(*this);
    const std::int64_t otherCommits = GetTableInt("PRAGMA data_version;");
    return {m_serial, m_db ? sqlite3_total_changes(m_db) : 0, otherCommits};
}

void TSqliteConnection::ReleaseCacheMemory() {
    StatementLock lock(*this);
    if (m_db != nullptr) {
        sqlite3_db_release_memory(m_db);
    }
}

void TSqliteConnection::LogFailure(const std::string& message) noexcept {
    if (m_failureLog != nullptr) {
        m_failureLog->Log(message);
    }
}

void TSqliteConnection::Lock() {
    if (m_lock) {
        m_lock->lock();
    }
}

void TSqliteConnection::Unlock() {
    if (m_lock) {
        m_lock->unlock();
    }
}

}  // namespace core

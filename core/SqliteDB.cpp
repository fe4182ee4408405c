#include "core/SqliteDB.h"
#include "core/SqliteTransaction.h"

#include <cstdlib>

namespace core {

namespace {

// At most this many posts share a commit. The benchmark sets QN_MAX_POSTS_PER_COMMIT=1 to measure
// the write-ahead log without grouping beside it.
std::size_t MaxPostsPerCommit() {
    constexpr std::size_t Default = 128;
    const char* setting = std::getenv("QN_MAX_POSTS_PER_COMMIT");
    const long value = setting != nullptr ? std::strtol(setting, nullptr, 10) : 0;
    return value > 0 ? static_cast<std::size_t>(value) : Default;
}

}  // namespace

TSqliteDB::TSqliteDB(const std::string& path, const std::string& key, TLogFile& log)
    : m_path(path),
      m_log(log),
      // The one shared connection always has its request lock: posts hold it for their transaction
      // and every other statement waits for it, so no statement runs inside another thread's transaction.
      m_connection(
          std::make_unique<TSqliteConnection>(path, DefaultBusyTimeoutMs, key, RequestLockName, &log)),
      m_groupCommit(std::make_unique<TGroupCommit>(*m_connection, MaxPostsPerCommit())) {
    if (!m_connection->UseWriteAheadLog()) {
        m_log.Log("Database \"" + path + "\" stays in rollback-journal mode; commits are synced with EXTRA");
    }
}

bool TSqliteDB::ExecInTransaction(const std::string& sql, const SqlParams& params) {
    try {
        TTransaction transaction(*m_connection);
        m_connection->Execute(sql, params);
        transaction.Commit();
        return true;
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        return false;
    }
}

std::unique_ptr<TSqliteTable> TSqliteDB::Query(const std::string& sql, const SqlParams& params) {
    try {
        return m_connection->GetTable(sql, params);
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        return nullptr;
    }
}

std::string TSqliteDB::QueryString(const std::string& sql, const SqlParams& params) {
    try {
        return m_connection->GetTableString(sql, params);
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        return {};
    }
}

std::int64_t TSqliteDB::QueryInt(const std::string& sql, const SqlParams& params) {
    try {
        return m_connection->GetTableInt(sql, params);
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        return 0;
    }
}

}  // namespace core

#include "core/SqliteDB.h"

namespace core {

TSqliteDB::TSqliteDB(const std::string& path, const std::string& key, TLogFile& log)
    : m_path(path),
      m_log(log),
      // The one shared connection always has its request lock: posts hold it for their transaction
      // and every other statement waits for it, so no statement runs inside another thread's transaction.
      m_connection(
          std::make_unique<TSqliteConnection>(path, DefaultBusyTimeoutMs, key, RequestLockName, &log)) {}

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

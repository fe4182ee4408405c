#include "core/DatabaseHost.h"

namespace core {

void TDatabaseHost::Open() {
    Close();
    auto db = std::make_unique<TSqliteDB>(m_location.path, m_location.key, m_log);
    db->Connection().SetLockName(RequestLockName);
    m_db = std::move(db);
}

void TDatabaseHost::Close() {
    if (m_db) {
        m_db->Connection().SetLockName("");
        m_db.reset();
    }
}

}  // namespace core

#include "console/DatabaseHost.h"

namespace console {

void TDatabaseHost::Open() {
    Close();
    auto db = std::make_unique<core::TSqliteDB>(m_location.path, m_location.key, m_log);
    db->Connection().SetLockName(core::RequestLockName);
    m_db = std::move(db);
}

void TDatabaseHost::Close() {
    if (m_db) {
        m_db->Connection().SetLockName("");
        m_db.reset();
    }
}

}  // namespace console

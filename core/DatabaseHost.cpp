/*
 * Open always calls Close first, so the host never holds two TSqliteDB objects.
 */
#include "core/DatabaseHost.h"

namespace core {

void TDatabaseHost::Open() {
    Close();
    m_db = std::make_unique<TSqliteDB>(m_location.path, m_location.key, m_log);
}

void TDatabaseHost::Close() {
    m_db.reset();
}

}  // namespace core

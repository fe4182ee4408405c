/*
 * Replaces or drops the process's one database object, always destroying the old one first.
 */
#include "console/DatabaseHost.h"

namespace console {

void TDatabaseHost::Open() {
    Close();
    m_db = std::make_unique<core::TSqliteDB>(m_location.path, m_location.key, m_log);
}

void TDatabaseHost::Close() {
    m_db.reset();
}

}  // namespace console

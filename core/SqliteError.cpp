#include "core/SqliteError.h"

#include <sqlcipher/sqlite3.h>

namespace core {

// The primary code is the low byte of an extended one; both are compared that way.
bool SqliteError::IsBusy() const {
    return (m_code & 0xFF) == SQLITE_BUSY || (m_code & 0xFF) == SQLITE_LOCKED;
}

bool SqliteError::IsFull() const {
    return (m_code & 0xFF) == SQLITE_FULL;
}

}  // namespace core

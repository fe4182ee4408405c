#include "core/SqliteTransaction.h"

#include <exception>
#include <string>

namespace core {

// One name serves every depth: RELEASE and ROLLBACK TO take the innermost savepoint of the name,
// and guards end in the reverse order of their start.
constexpr const char* NestedSavepoint = "nested";

TTransaction::TTransaction(TSqliteConnection& connection, TransactionMode mode) : m_connection(connection) {
    m_connection.Lock();
    try {
        // Asked of SQLite itself, under the lock: the open transaction may be the group commit's.
        m_nested = m_connection.TransactionActive();
        if (m_nested) {
            m_connection.Execute(std::string("SAVEPOINT ") + NestedSavepoint + ";");
        } else {
            m_connection.BeginTransaction(mode);
        }
    } catch (...) {
        m_connection.Unlock();
        throw;
    }
}

void TTransaction::Commit() {
    if (m_nested) {
        m_connection.Execute(std::string("RELEASE ") + NestedSavepoint + ";");
    } else {
        m_connection.Commit();
    }
    m_done = true;
    m_connection.Unlock();
}

TTransaction::~TTransaction() {
    if (m_done) {
        return;
    }
    // A failure that ended the whole transaction (a full disk) took the savepoint with it.
    if (m_nested ? m_connection.TransactionActive() : m_connection.InTransaction()) {
        try {
            if (m_nested) {
                m_connection.Execute(std::string("ROLLBACK TO ") + NestedSavepoint + ";");
                m_connection.Execute(std::string("RELEASE ") + NestedSavepoint + ";");
            } else {
                m_connection.Rollback();
            }
        } catch (const std::exception& error) {
            // The connection's destructor rolls back what is still open; the failure is only told.
            m_connection.LogFailure(error.what());
        } catch (...) {
            m_connection.LogFailure("Rollback failed");
        }
    }
    m_connection.Unlock();
}

TRequestLockGuard::TRequestLockGuard(TSqliteConnection& connection) : m_connection(connection) {
    m_connection.Lock();
}

TRequestLockGuard::~TRequestLockGuard() {
    m_connection.Unlock();
}

}  // namespace core

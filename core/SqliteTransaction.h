#pragma once
// The guards that hold a connection's request lock over more than one statement: a transaction
// (or a savepoint of the open one) and a plain hold of the lock.

#include "core/SqliteConnection.h"

namespace core {

// Holds the connection's request lock from begin to commit or rollback. Destroyed without
// Commit() it rolls back (when a transaction is open) and releases the lock; never throws.
// Guards nest: opened while the connection's transaction is open (a caller's guard, the group
// commit), a guard is a savepoint of it. Its Commit() then only keeps its work for the outer
// transaction to commit; its rollback undoes its own work alone. The mode counts only for the
// outermost guard (an open deferred transaction cannot take the write lock in advance).
class TTransaction {
public:
    explicit TTransaction(TSqliteConnection& connection, TransactionMode mode = TransactionMode::Deferred);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    void Commit();

private:
    TSqliteConnection& m_connection;
    bool m_nested = false;
    bool m_done = false;
};

// Holds the connection's request lock over several statements, so no other thread's statements
// come between them: a post from its access check to its result page, or the group commit from
// its BEGIN to its COMMIT (a write transaction it opens and ends itself).
class TRequestLockGuard {
public:
    explicit TRequestLockGuard(TSqliteConnection& connection);
    ~TRequestLockGuard();
    TRequestLockGuard(const TRequestLockGuard&) = delete;
    TRequestLockGuard& operator=(const TRequestLockGuard&) = delete;

private:
    TSqliteConnection& m_connection;
};

}  // namespace core

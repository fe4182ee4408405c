#pragma once
// Group commit on the shared connection: the writes that arrive while a commit is being synced to
// the disk wait, and then go into the next transaction together, each in its own savepoint, so one
// sync makes them all durable and a failing write rolls back alone.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/SqliteConnection.h"
#include "core/SqliteTransaction.h"

namespace core {

class TGroupCommit {
public:
    explicit TGroupCommit(TSqliteConnection& connection, std::size_t maxPerCommit = 128);
    TGroupCommit(const TGroupCommit&) = delete;
    TGroupCommit& operator=(const TGroupCommit&) = delete;

    // Runs `work` in a savepoint of a transaction shared with the work of the threads that came at
    // the same time and returns once that transaction is committed: durable, with the write-ahead
    // log and synchronous FULL. Throws what `work` threw (its changes rolled back, the others kept),
    // or the error of a failed begin or commit (nothing of that transaction stored).
    // `work` runs on whichever thread commits the group and, when SQLite drops the whole transaction
    // after another work's failure, once more in a new transaction: it must read and write only
    // through the connection and set its results afresh each time. The caller must not hold the
    // connection's request lock, and `work` must not call Run.
    void Run(const std::function<void()>& work);

    // How long a group waits for the write lock that another connection (a desktop edit, an import,
    // a backup beside the service) holds, before its works fail with the busy error.
    static constexpr std::chrono::milliseconds DefaultWriteWait{30000};
    void SetWriteWait(std::chrono::milliseconds wait) { m_writeWaitMs = wait.count(); }

    // Works waiting for their transaction to begin, and whether one group is being committed.
    std::size_t Waiting() const;
    bool Committing() const;
    struct TTotals {
        std::uint64_t commits = 0;  // transactions ended, committed or not
        std::uint64_t works = 0;
    };
    TTotals Totals() const;

private:
    // Each waiting thread sleeps on its own condition: a finished commit wakes the threads whose
    // works it stored and the one that is to lead next, not all of them (with 64 posters waking
    // every waiter on every commit cost a third of the server's time in context switches).
    struct TEntry {
        const std::function<void()>* work;
        std::exception_ptr error;
        bool done = false;
        std::condition_variable wake;
    };

    void RunGroup(const std::vector<TEntry*>& group);
    // "BEGIN IMMEDIATE;" under the request lock, tried again with back-off while another connection
    // holds the write lock and the wait has time left; the lock is let go between the tries, so the
    // other statements of this process are not held up by the wait. Throws the last error.
    void BeginWaiting(std::optional<TRequestLockGuard>& guard);
    // "COMMIT;", tried again while readers of another connection keep the file (rollback journal).
    void CommitWaiting(std::chrono::steady_clock::time_point deadline);
    // True when the work's changes are in the transaction.
    bool RunInSavepoint(TEntry& entry);

    TSqliteConnection& m_connection;
    const std::size_t m_maxPerCommit;
    // Read by whichever thread leads a group.
    std::atomic<std::chrono::milliseconds::rep> m_writeWaitMs{DefaultWriteWait.count()};
    mutable std::mutex m_mutex;
    std::deque<TEntry*> m_waiting;
    bool m_committing = false;
    TTotals m_totals;
};

}  // namespace core

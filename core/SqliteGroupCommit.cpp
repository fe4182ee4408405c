#include "core/SqliteGroupCommit.h"

#include <algorithm>
#include <thread>

namespace core {

namespace {

// A transaction is run again at most this often after SQLite dropped it, so a disk that keeps
// failing ends the group instead of looping.
constexpr int MaxAttempts = 2;

// Each try waits up to the connection's busy time-out inside SQLite; between tries the group
// sleeps this long, doubling up to the cap, with the request lock let go.
constexpr std::chrono::milliseconds FirstBackOff{20};
constexpr std::chrono::milliseconds MaxBackOff{500};

}  // namespace

TGroupCommit::TGroupCommit(TSqliteConnection& connection, std::size_t maxPerCommit)
    : m_connection(connection), m_maxPerCommit(std::max<std::size_t>(maxPerCommit, 1)) {}

void TGroupCommit::Run(const std::function<void()>& work) {
    TEntry entry;
    entry.work = &work;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_waiting.push_back(&entry);
    while (!entry.done) {
        if (m_committing) {
            // The works arriving now gather here while the current group's commit is synced.
            entry.wake.wait(lock);
            continue;
        }
        m_committing = true;
        const std::size_t count = std::min(m_waiting.size(), m_maxPerCommit);
        std::vector<TEntry*> group(m_waiting.begin(), m_waiting.begin() + static_cast<std::ptrdiff_t>(count));
        m_waiting.erase(m_waiting.begin(), m_waiting.begin() + static_cast<std::ptrdiff_t>(count));
        lock.unlock();
        RunGroup(group);
        lock.lock();
        ++m_totals.commits;
        m_totals.works += group.size();
        m_committing = false;
        for (TEntry* finished : group) {
            finished->done = true;
            if (finished != &entry) {
                finished->wake.notify_one();
            }
        }
        // The first of the works that gathered meanwhile leads the next group.
        if (!m_waiting.empty() && m_waiting.front() != &entry) {
            m_waiting.front()->wake.notify_one();
        }
    }
    lock.unlock();
    if (entry.error) {
        std::rethrow_exception(entry.error);
    }
}

void TGroupCommit::BeginWaiting(std::optional<TRequestLockGuard>& guard) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_writeWaitMs.load());
    std::chrono::milliseconds backOff = FirstBackOff;
    for (;;) {
        guard.emplace(m_connection);
        try {
            // IMMEDIATE takes the write lock at once, so a group that reads before it writes is
            // never refused for a snapshot that another connection's commit made stale.
            m_connection.Execute("BEGIN IMMEDIATE;");
            return;
        } catch (const SqliteError& error) {
            if (!error.IsBusy() || std::chrono::steady_clock::now() + backOff >= deadline) {
                throw;
            }
        }
        guard.reset();
        std::this_thread::sleep_for(backOff);
        backOff = std::min(backOff * 2, MaxBackOff);
    }
}

void TGroupCommit::CommitWaiting(std::chrono::steady_clock::time_point deadline) {
    std::chrono::milliseconds backOff = FirstBackOff;
    for (;;) {
        try {
            m_connection.Execute("COMMIT;");
            return;
        } catch (const SqliteError& error) {
            // A busy COMMIT leaves the transaction open: it may simply be tried again.
            if (!error.IsBusy() || !m_connection.TransactionActive() ||
                std::chrono::steady_clock::now() + backOff >= deadline) {
                throw;
            }
        }
        std::this_thread::sleep_for(backOff);
        backOff = std::min(backOff * 2, MaxBackOff);
    }
}

void TGroupCommit::RunGroup(const std::vector<TEntry*>& group) {
    // The request lock from begin to commit: no statement of another thread comes in between.
    std::optional<TRequestLockGuard> guard;
    std::vector<TEntry*> pending = group;
    for (int attempt = 0; attempt < MaxAttempts && !pending.empty(); ++attempt) {
        try {
            BeginWaiting(guard);
        } catch (...) {
            for (TEntry* entry : pending) {
                entry->error = std::current_exception();
            }
            return;
        }
        std::vector<TEntry*> stored;
        std::vector<TEntry*> again;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            TEntry* entry = pending[i];
            entry->error = nullptr;
            if (RunInSavepoint(*entry)) {
                stored.push_back(entry);
            }
            if (!m_connection.TransactionActive()) {
                // SQLite rolled the whole transaction back (a full disk, an I/O error): the works
                // stored before are lost with it and run again in a new one; the one that failed
                // keeps its error.
                if (!entry->error) {
                    entry->error = std::make_exception_ptr(SqliteError("The transaction was rolled back"));
                    stored.pop_back();
                }
                again = stored;
                again.insert(again.end(), pending.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             pending.end());
                break;
            }
        }
        if (!again.empty() || !m_connection.TransactionActive()) {
            pending = std::move(again);
            continue;
        }
        try {
            CommitWaiting(std::chrono::steady_clock::now() + std::chrono::milliseconds(m_writeWaitMs.load()));
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            if (m_connection.TransactionActive()) {
                try {
                    m_connection.Execute("ROLLBACK;");
                } catch (const std::exception& error) {
                    m_connection.LogFailure(error.what());
                }
            }
            for (TEntry* entry : stored) {
                entry->error = failure;
            }
        }
        return;
    }
    for (TEntry* entry : pending) {
        entry->error = std::make_exception_ptr(SqliteError("The transaction was rolled back"));
    }
}

bool TGroupCommit::RunInSavepoint(TEntry& entry) {
    try {
        m_connection.Execute("SAVEPOINT work;");
    } catch (...) {
        entry.error = std::current_exception();
        return false;
    }
    try {
        (*entry.work)();
        m_connection.Execute("RELEASE work;");
        return true;
    } catch (...) {
        entry.error = std::current_exception();
    }
    if (m_connection.TransactionActive()) {
        try {
            m_connection.Execute("ROLLBACK TO work;");
            m_connection.Execute("RELEASE work;");
        } catch (const std::exception& error) {
            // The transaction's state is unknown now: dropped whole, the others run again.
            m_connection.LogFailure(error.what());
            try {
                m_connection.Execute("ROLLBACK;");
            } catch (const std::exception&) {
            }
        }
    }
    return false;
}

std::size_t TGroupCommit::Waiting() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting.size();
}

bool TGroupCommit::Committing() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_committing;
}

TGroupCommit::TTotals TGroupCommit::Totals() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_totals;
}

}  // namespace core

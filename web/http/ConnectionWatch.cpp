/*
 * Keeps one heap-allocated Connection per socket: the server registers it with Opened and updates
 * its atomics as a request moves from head to body to answer, while Sweep, run by the thread of
 * Start, reads those atomics under m_mutex and shuts down the sockets that are overdue, or the
 * longest waiting ones when too many are open. Closed has to come before the server closes the
 * descriptor; it removes and deletes the Connection.
 */
#include "web/http/ConnectionWatch.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace web {

ConnectionWatch::Connection::Connection(int fd, TimePoint now)
    : m_fd(fd), m_waitingSince(now.time_since_epoch().count()) {}

void ConnectionWatch::Connection::HeadReceived(TimePoint now) {
    m_bodyBytes.store(0, std::memory_order_relaxed);
    m_receivingSince.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    // Published with release after the reset count and the new start time, so a sweep that sees
    // receiving true also sees both.
    m_receiving.store(true, std::memory_order_release);
    m_waiting.store(false, std::memory_order_relaxed);
}

void ConnectionWatch::Connection::Answered(TimePoint now) {
    m_waitingSince.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    // The time is stored before the flag, so a sweep that sees waiting true reads this answer's
    // end and not an older time.
    m_waiting.store(true, std::memory_order_release);
}

ConnectionWatch::ConnectionWatch(Options options) : m_options(options) {}

ConnectionWatch::~ConnectionWatch() {
    Stop();
    for (Connection* connection : m_connections) {
        delete connection;
    }
}

void ConnectionWatch::Start() {
    std::lock_guard<std::mutex> lock(m_runMutex);
    if (m_running) {
        return;
    }
    m_running = true;
    m_thread = std::thread([this] {
        std::unique_lock<std::mutex> runLock(m_runMutex);
        while (m_running) {
            m_wake.wait_for(runLock, m_options.period);
            if (m_running) {
                // Sweep runs without the run lock, so Stop can clear m_running and notify while a
                // sweep is still going.
                runLock.unlock();
                Sweep(std::chrono::steady_clock::now());
                runLock.lock();
            }
        }
    });
}

void ConnectionWatch::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        m_running = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

ConnectionWatch::Connection* ConnectionWatch::Opened(int fd) {
    auto opened = std::chrono::steady_clock::now();
    int waitingBytes = 0;
    // No bytes waiting yet means the kernel held the connection before the accept. With
    // heldBeforeOpen 5000 ms and headDeadline 10000 ms, the head then has 5 s left. When ioctl
    // fails, nothing is moved back.
    if (m_options.heldBeforeOpen.count() > 0 && ::ioctl(fd, FIONREAD, &waitingBytes) == 0 &&
        waitingBytes == 0) {
        opened -= m_options.heldBeforeOpen;
    }
    auto* connection = new Connection(fd, opened);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.insert(connection);
    return connection;
}

void ConnectionWatch::Closed(Connection* connection) {
    if (connection == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.erase(connection);
        // A connection that was shut but not yet closed stays in m_shutCount until now; without
        // this line the sweep's open count would shrink for good.
        if (connection->m_shut) {
            --m_shutCount;
        }
    }
    delete connection;
}

std::size_t ConnectionWatch::OpenCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections.size();
}

std::size_t ConnectionWatch::Sweep(TimePoint now) {
    const TimePoint::rep deadline = (now - m_options.headDeadline).time_since_epoch().count();
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::size_t shutBefore = m_shutCount;
    std::vector<std::pair<TimePoint::rep, Connection*>> waiting;
    for (Connection* connection : m_connections) {
        if (connection->m_shut) {
            continue;
        }
        // Not waiting means a body is arriving or an answer is being made: only the body rate can
        // apply.
        if (!connection->m_waiting.load(std::memory_order_acquire)) {
            if (BodyTooSlow(*connection, now)) {
                ShutLocked(*connection);
            }
            continue;
        }
        const TimePoint::rep since = connection->m_waitingSince.load(std::memory_order_relaxed);
        if (since <= deadline) {
            ShutLocked(*connection);
        } else {
            waiting.emplace_back(since, connection);
        }
    }
    // Connections already shut, including those shut in this sweep, no longer count as open.
    const std::size_t open = m_connections.size() - m_shutCount;
    if (m_options.shortAbove > 0 && open > m_options.shortAbove) {
        // Example: shortAbove 100, relievedAt 80, 105 open and 30 waiting gives 25 to shut. The
        // pairs sort by their waiting start, so the earliest start comes first.
        const std::size_t excess = std::min(open - m_options.relievedAt, waiting.size());
        std::partial_sort(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(excess),
                          waiting.end());
        for (std::size_t i = 0; i < excess; ++i) {
            ShutLocked(*waiting[i].second);
        }
    }
    return m_shutCount - shutBefore;
}

bool ConnectionWatch::BodyTooSlow(const Connection& connection, TimePoint now) const {
    if (!connection.m_receiving.load(std::memory_order_acquire)) {
        return false;
    }
    // Example: bodyDeadline 20000 ms, 500 bytes per second and 10000 bytes received allow 20 s +
    // 20 s = 40 s.
    auto allowed = std::chrono::duration_cast<TimePoint::duration>(m_options.bodyDeadline);
    if (m_options.bodyBytesPerSecond > 0) {
        const std::size_t bytes = connection.m_bodyBytes.load(std::memory_order_relaxed);
        allowed += std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(
            static_cast<double>(bytes) / static_cast<double>(m_options.bodyBytesPerSecond)));
    }
    const TimePoint since{TimePoint::duration(connection.m_receivingSince.load(std::memory_order_relaxed))};
    return now - since > allowed;
}

void ConnectionWatch::ShutLocked(Connection& connection) {
    ::shutdown(connection.m_fd, SHUT_RDWR);
    connection.m_shut = true;
    ++m_shutCount;
}

}  // namespace web

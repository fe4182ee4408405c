#pragma once
// Watches the open connections of the server for what its idle time-out cannot see: a request head
// that is still not complete after a fixed time (a client trickling one byte at a time restarts an
// idle time-out for ever), a request body that comes slower than a least rate, and a server running
// short of connections, where the connections that wait for a request are closed first, longest
// waiting first. Closing means shutting the socket down:
// the server then sees the end of the stream and closes the connection itself.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace web {

class ConnectionWatch {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Options {
        // From the connection's start, or the end of its last answer, until its next request head is
        // complete (a kept-alive connection waits for its next request under the same deadline).
        std::chrono::milliseconds headDeadline{10000};
        // From the end of the head until the body is complete, extended by a second for every
        // bodyBytesPerSecond bytes received: a slow line still gets a large body through, a body
        // trickled byte by byte is cut off. 0 bytes per second: no extension.
        std::chrono::milliseconds bodyDeadline{20000};
        std::size_t bodyBytesPerSecond = 500;
        // Above this many open connections the waiting ones are closed, longest waiting first ...
        std::size_t shortAbove = 0;  // 0: never
        // ... until no more than this many are open.
        std::size_t relievedAt = 0;
        std::chrono::milliseconds period{250};
        // A connection that has no bytes waiting when it is opened was held this long by the kernel
        // before (a deferred accept): its head deadline counts from then.
        std::chrono::milliseconds heldBeforeOpen{0};
    };

    // One watched connection; the server keeps the pointer as the connection's context.
    class Connection {
    public:
        explicit Connection(int fd, TimePoint now);
        // The request head is complete: the head deadline no longer applies to this request, the
        // body deadline runs from now.
        void HeadReceived(TimePoint now);
        // Bytes of the body have arrived.
        void BodyReceived(std::size_t bytes) { m_bodyBytes.fetch_add(bytes, std::memory_order_relaxed); }
        // The body is complete (or there was none): the request is now the server's to answer.
        void BodyComplete() { m_receiving.store(false, std::memory_order_relaxed); }
        // The answer is sent: the connection now waits for its next request.
        void Answered(TimePoint now);

    private:
        friend class ConnectionWatch;
        const int m_fd;
        std::atomic<bool> m_waiting{true};
        std::atomic<TimePoint::rep> m_waitingSince;
        std::atomic<bool> m_receiving{false};
        std::atomic<TimePoint::rep> m_receivingSince{0};
        std::atomic<std::size_t> m_bodyBytes{0};
        bool m_shut = false;  // under the watch's lock
    };

    explicit ConnectionWatch(Options options);
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    // Runs Sweep on its own thread every period until Stop.
    void Start();
    void Stop();

    Connection* Opened(int fd);
    // Called before the socket is closed, so the watch never touches a descriptor reused by now.
    void Closed(Connection* connection);
    std::size_t OpenCount() const;

    // One look at every connection; returns how many were shut down.
    std::size_t Sweep(TimePoint now);

private:
    void ShutLocked(Connection& connection);
    bool BodyTooSlow(const Connection& connection, TimePoint now) const;

    const Options m_options;
    mutable std::mutex m_mutex;
    std::unordered_set<Connection*> m_connections;
    std::size_t m_shutCount = 0;  // shut down but not yet closed by the server
    std::mutex m_runMutex;
    std::condition_variable m_wake;
    bool m_running = false;
    std::thread m_thread;
};

}  // namespace web

#include "web/http/HttpDaemon.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "web/http/ListenSocket.h"
#include "web/http/ProcessLimits.h"

namespace web {

HttpDaemon::~HttpDaemon() {
    if (Running()) {
        Stop();
    }
}

void HttpDaemon::Start(const std::string& ip, int port, const HttpServerLimits& limits,
                       const TlsCredentials& tls, const Callbacks& callbacks) {
    ListenSocket listen = OpenListenSocket(ip, port, static_cast<int>(limits.listenBacklog));
    const unsigned connectionLimit = ConnectionLimit(limits.maxConnections);
    // When nine in ten connections are taken, waiting ones are closed until eight in ten are.
    ConnectionWatch::Options watchOptions;
    watchOptions.headDeadline = std::chrono::seconds(limits.headDeadlineSeconds);
    watchOptions.bodyDeadline = std::chrono::seconds(limits.bodyDeadlineSeconds);
    watchOptions.bodyBytesPerSecond = limits.bodyBytesPerSecond;
    watchOptions.heldBeforeOpen = std::chrono::seconds(DeferAcceptSeconds);
    watchOptions.shortAbove = connectionLimit / 10 * 9;
    watchOptions.relievedAt = connectionLimit / 10 * 8;
    m_watch = std::make_unique<ConnectionWatch>(watchOptions);
    m_workers = std::make_unique<WorkerPool>(limits.workerThreads);
    // The connection's memory pool holds the request line and headers the limit allows plus the body
    // buffer; anything bigger libmicrohttpd refuses by itself. It is cleared for every request, so a
    // pool bigger than needed costs time on each one.
    size_t memoryLimit = std::max<size_t>(16 * 1024, limits.maxHeaderBytes * 2);
    // libmicrohttpd gets its own descriptor of the socket: whether it closes it on a failed start is
    // not promised, and a second close could hit a descriptor another thread has just opened.
    int daemonFd = ::fcntl(listen.fd, F_DUPFD_CLOEXEC, 0);
    ::close(listen.fd);
    if (daemonFd < 0) {
        throw std::runtime_error(std::string("cannot listen: ") + std::strerror(errno));
    }
    auto function = [](auto* pointer) { return reinterpret_cast<intptr_t>(pointer); };
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_EXTERNAL_LOGGER, function(callbacks.log), callbacks.cls},
        {MHD_OPTION_LISTEN_SOCKET, daemonFd, nullptr},
        {MHD_OPTION_THREAD_POOL_SIZE, PollingThreadCount(limits.pollingThreads), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, limits.idleTimeoutSeconds, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.maxConnectionsPerIp, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, connectionLimit, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(memoryLimit), nullptr},
        {MHD_OPTION_URI_LOG_CALLBACK, function(callbacks.logUri), callbacks.cls},
        {MHD_OPTION_NOTIFY_COMPLETED, function(callbacks.completed), callbacks.cls},
        {MHD_OPTION_NOTIFY_CONNECTION, function(callbacks.notifyConnection), callbacks.cls},
    };
    // Turbo: a new connection is read at once instead of after a round through epoll, and is only
    // added to the epoll set when it has to wait; a connection is closed without a shutdown first.
    // A page on a new connection then costs three system calls fewer (epoll add and delete, shutdown).
    unsigned flags =
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG | MHD_USE_TURBO;
    if (tls.Enabled()) {
        flags |= MHD_USE_TLS;
        m_tls = tls;
        if (m_tls.priorities.empty()) {
            m_tls.priorities = DefaultTlsPriorities;
        }
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(m_tls.certificatePem.c_str())});
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(m_tls.keyPem.c_str())});
        options.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(m_tls.priorities.c_str())});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    m_daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, callbacks.access, callbacks.cls, MHD_OPTION_ARRAY,
                                options.data(), MHD_OPTION_END);
    if (m_daemon == nullptr) {
        m_workers.reset();
        m_watch.reset();
        throw std::runtime_error(
            tls.Enabled() ? "the HTTPS server could not be started (certificate, key or TLS priorities?)"
                          : "the HTTP server could not be started");
    }
    m_watch->Start();
    m_boundPort = listen.port;
    m_boundAddress = listen.address;
}

// Suspended connections must all be resumed before the daemon stops, so the pool (whose tasks
// resume them) is drained first; accepting is stopped before that so no new work arrives.
void HttpDaemon::Stop() {
    MHD_socket listenFd = MHD_quiesce_daemon(m_daemon);
    m_workers->Shutdown();
    m_watch->Stop();
    MHD_stop_daemon(m_daemon);
    if (listenFd != MHD_INVALID_SOCKET) {
        ::close(listenFd);
    }
    m_daemon = nullptr;
    m_workers.reset();
    m_watch.reset();
    m_boundPort = 0;
    m_boundAddress.clear();
}

}  // namespace web

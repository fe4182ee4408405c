#pragma once
// One run of the libmicrohttpd daemon, from start to stop: the listening socket, the watch over the
// connections and the pool of workers it serves with.

#include <microhttpd.h>

#include <cstdarg>
#include <memory>
#include <string>

#include "web/http/ConnectionWatch.h"
#include "web/http/HttpServerLimits.h"
#include "web/http/TlsCredentials.h"
#include "web/http/WorkerPool.h"

namespace web {

class HttpDaemon {
public:
    // The server's handlers of libmicrohttpd's calls, all given cls.
    struct Callbacks {
        void* cls = nullptr;
        MHD_AccessHandlerCallback access = nullptr;
        void* (*logUri)(void* cls, const char* uri, MHD_Connection* connection) = nullptr;
        MHD_RequestCompletedCallback completed = nullptr;
        MHD_NotifyConnectionCallback notifyConnection = nullptr;
        void (*log)(void* cls, const char* format, va_list arguments) = nullptr;
    };

    HttpDaemon() = default;
    ~HttpDaemon();
    HttpDaemon(const HttpDaemon&) = delete;
    HttpDaemon& operator=(const HttpDaemon&) = delete;

    // Listens on ip:port and starts serving, over TLS when tls is enabled (without priorities:
    // DefaultTlsPriorities). Throws std::runtime_error when the address cannot be bound or the daemon
    // does not start; it is then not running.
    void Start(const std::string& ip, int port, const HttpServerLimits& limits, const TlsCredentials& tls,
               const Callbacks& callbacks);
    // Waits for the requests the workers run, then closes every connection and the socket.
    void Stop();
    bool Running() const { return m_daemon != nullptr; }

    // The port listened on; 0 while not running.
    int BoundPort() const { return m_boundPort; }
    // The address listened on ("::" for every address of both families); empty while not running.
    const std::string& BoundAddress() const { return m_boundAddress; }
    // Both exist from before the first connection until Stop.
    ConnectionWatch& Watch() { return *m_watch; }
    WorkerPool& Workers() { return *m_workers; }

private:
    MHD_Daemon* m_daemon = nullptr;
    std::unique_ptr<WorkerPool> m_workers;
    std::unique_ptr<ConnectionWatch> m_watch;
    // Kept for the run: the daemon reads the certificate, the key and the priorities from here.
    TlsCredentials m_tls;
    int m_boundPort = 0;
    std::string m_boundAddress;
};

}  // namespace web

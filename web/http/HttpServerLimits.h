#pragma once
// The bounds a request must keep; beyond them it is refused with the usual status and the handler is
// never called.

#include <cstddef>

namespace web {

struct HttpServerLimits {
    // Request line plus headers: beyond it 414 when the request line alone is too long, else 431.
    std::size_t maxHeaderBytes = 8 * 1024;
    // Body size: 413.
    std::size_t maxBodyBytes = 1024 * 1024;
    // Query plus form parameters: 413.
    std::size_t maxParameters = 20000;
    // A connection that sends or takes nothing for this long is closed, so slow clients cannot hold
    // connections for ever.
    unsigned idleTimeoutSeconds = 15;
    // Generous per address: a classroom behind one NAT address shares it.
    unsigned maxConnectionsPerIp = 256;
    unsigned maxConnections = 2000;
    unsigned listenBacklog = 200;
    // Threads polling the sockets; page requests are answered on them. 0: one per processor this
    // process may run on (more threads than processors only add switches between them).
    unsigned pollingThreads = 0;
    // Threads for slow requests (posts) at most.
    unsigned workerThreads = 200;
};

}  // namespace web

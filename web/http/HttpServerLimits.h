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
    // Query plus form parameters: 414 when the query alone has more, else 400.
    std::size_t maxParameters = 20000;
    // A connection that sends or takes nothing for this long is closed (a body sent too slowly).
    unsigned idleTimeoutSeconds = 15;
    // A request head must be complete this long after the connection opened or its last answer was
    // sent, however the bytes trickle in; a kept-alive connection idle this long is closed too.
    unsigned headDeadlineSeconds = 10;
    // A request body must be complete this long after its head, plus a second for every
    // bodyBytesPerSecond bytes of it received, however the bytes trickle in.
    unsigned bodyDeadlineSeconds = 20;
    unsigned bodyBytesPerSecond = 500;
    // A classroom of 60 browsers behind one NAT address opens up to 360 connections; a few addresses
    // must not be able to fill the server, so the total is far above what they may hold. Waiting
    // connections cost a descriptor and a little memory with epoll. The total is lowered to what the
    // open-file limit allows.
    unsigned maxConnectionsPerIp = 1024;
    unsigned maxConnections = 30000;
    unsigned listenBacklog = 1024;
    // Threads polling the sockets; page requests are answered on them. 0: one per processor this
    // process may run on (more threads than processors only add switches between them).
    unsigned pollingThreads = 0;
    // Threads for slow requests (posts) at most.
    unsigned workerThreads = 200;
};

}  // namespace web

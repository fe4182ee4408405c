#pragma once
// The listening socket the server hands to libmicrohttpd, and the text of a peer's address.

#include <sys/socket.h>

#include <string>

namespace web {

// How long the kernel holds a connection that has sent nothing yet before it hands it over anyway
// (browsers open connections ahead of their requests). The head deadline can only start at the
// hand-over, so a connection handed over without bytes is counted as this much older (10 s asked for
// meant 15 s of SYN-ACK retries, and a silent connection lived 25 s).
inline constexpr int DeferAcceptSeconds = 1;

struct ListenSocket {
    int fd = -1;
    int port = 0;         // the port actually bound (the system's choice for port 0)
    std::string address;  // the address actually bound: "::" for both families, "0.0.0.0", or ip
};

// A non-blocking, close-on-exec socket listening on ip:port (IPv4 or IPv6 text). An empty ip listens
// on every address of both families ("::" with IPv4-mapped addresses), or on every IPv4 address
// ("0.0.0.0") when the machine has no IPv6. Throws std::runtime_error naming the address on any
// failure.
ListenSocket OpenListenSocket(const std::string& ip, int port, int backlog);

// The address as dotted IPv4 text (also for an IPv4-mapped IPv6 address) or IPv6 text; empty for a
// null address or another family.
std::string SocketAddressText(const sockaddr* address);

}  // namespace web

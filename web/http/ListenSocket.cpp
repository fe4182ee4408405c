#include "web/http/ListenSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace web {

std::string SocketAddressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address == nullptr) {
        return {};
    }
    if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
        return text;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& ip6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&ip6)) {
            ::inet_ntop(AF_INET, &ip6.s6_addr[12], text, sizeof text);
        } else {
            ::inet_ntop(AF_INET6, &ip6, text, sizeof text);
        }
        return text;
    }
    return {};
}

namespace {

// Reads ip as IPv4 or IPv6 text into address; the length of the address, 0 for other text.
socklen_t ReadAddress(const std::string& ip, int port, sockaddr_storage& address) {
    address = {};
    auto* ip4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* ip6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (::inet_pton(AF_INET, ip.c_str(), &ip4->sin_addr) == 1) {
        ip4->sin_family = AF_INET;
        ip4->sin_port = htons(static_cast<uint16_t>(port));
        return sizeof(sockaddr_in);
    }
    if (::inet_pton(AF_INET6, ip.c_str(), &ip6->sin6_addr) == 1) {
        ip6->sin6_family = AF_INET6;
        ip6->sin6_port = htons(static_cast<uint16_t>(port));
        return sizeof(sockaddr_in6);
    }
    return 0;
}

// "host:port", the host of an IPv6 address in brackets.
std::string HostAndPort(const std::string& host, int port) {
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

ListenSocket OpenListenSocket(const std::string& ip, int port, int backlog) {
    if (port < 0 || port > 65535) {
        throw std::runtime_error("invalid port " + std::to_string(port));
    }
    std::string host = ip.empty() ? "::" : ip;
    sockaddr_storage address{};
    socklen_t length = ReadAddress(host, port, address);
    if (length == 0) {
        throw std::runtime_error("invalid listening address " + host);
    }
    int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 && ip.empty() && errno == EAFNOSUPPORT) {
        // A kernel without IPv6 (ipv6.disable=1): every IPv4 address is all there is.
        host = "0.0.0.0";
        length = ReadAddress(host, port, address);
        fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (fd < 0) {
        throw std::runtime_error(std::string("cannot create a socket: ") + std::strerror(errno));
    }
    if (ip.empty() && address.ss_family == AF_INET6) {
        // Both families on one socket whatever net.ipv6.bindv6only says; IPv4 peers then arrive as
        // IPv4-mapped addresses, which SocketAddressText writes as dotted IPv4.
        int off = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    }
    // A restart right after a stop must not fail on connections still in TIME_WAIT.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A connection is handed over only once its first bytes are in: the request is then read at
    // once, without first waiting for it in the epoll set, and connections that send nothing stay
    // with the kernel instead of taking places of ours. Only advice: without it the server works
    // the same. Kept short (see DeferAcceptSeconds), so a silent connection still ends in time.
    int deferSeconds = DeferAcceptSeconds;
    ::setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, backlog) != 0) {
        int error = errno;
        ::close(fd);
        throw std::runtime_error("cannot listen on " + HostAndPort(host, port) + ": " + std::strerror(error));
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return {fd, boundPort, host};
}

}  // namespace web

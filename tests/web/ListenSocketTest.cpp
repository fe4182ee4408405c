// The listening socket: an empty address serves both families on one socket.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "web/http/ListenSocket.h"

namespace {

// Whether a TCP connection to ip:port is accepted by the kernel (the listen queue takes it).
bool Connects(int family, const std::string& ip, int port) {
    // Builds the address for the given family. The connect is blocking and succeeds as soon as the
    // kernel queues the connection, so nothing needs to accept it.
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* ip4 = reinterpret_cast<sockaddr_in*>(&address);
        ip4->sin_family = AF_INET;
        ip4->sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, ip.c_str(), &ip4->sin_addr);
        length = sizeof *ip4;
    } else {
        auto* ip6 = reinterpret_cast<sockaddr_in6*>(&address);
        ip6->sin6_family = AF_INET6;
        ip6->sin6_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET6, ip.c_str(), &ip6->sin6_addr);
        length = sizeof *ip6;
    }
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
    ::close(fd);
    return connected;
}

// Binding ::1 on port 0 succeeds only if IPv6 loopback is configured; the socket is closed at
// once.
bool MachineHasIPv6Loopback() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

TEST(ListenSocket, AnEmptyAddressListensOnBothFamiliesAndSaysSo) {
    const web::ListenSocket socket = web::OpenListenSocket("", 0, 16);
    ASSERT_GT(socket.port, 0);
    // IPv4 reaches the socket whichever family it was opened in.
    EXPECT_TRUE(Connects(AF_INET, "127.0.0.1", socket.port)) << "IPv4 peers reach the dual-stack socket";
    if (MachineHasIPv6Loopback()) {
        EXPECT_EQ(socket.address, "::");
        EXPECT_TRUE(Connects(AF_INET6, "::1", socket.port));
    } else {
        EXPECT_EQ(socket.address, "0.0.0.0") << "without IPv6 every IPv4 address is all there is";
    }
    ::close(socket.fd);
}

TEST(ListenSocket, AGivenAddressIsBoundAsGivenAndNamedInAFailure) {
    std::vector<std::string> addresses = {"127.0.0.1"};
    if (MachineHasIPv6Loopback()) {
        addresses.push_back("::1");
    }
    for (const std::string& ip : addresses) {
        const web::ListenSocket socket = web::OpenListenSocket(ip, 0, 16);
        EXPECT_EQ(socket.address, ip);
        // An IPv6 address is written in brackets, as in "[::1]:40000", so the port stays readable.
        const std::string hostPort =
            (ip.find(':') != std::string::npos ? "[" + ip + "]" : ip) + ":" + std::to_string(socket.port);
        try {
            web::OpenListenSocket(ip, socket.port, 16);
            ADD_FAILURE() << "a port in use was bound twice on " << ip;
        } catch (const std::runtime_error& error) {
            // rfind(..., 0) == 0 is a starts-with test; the system's reason follows the ": ".
            EXPECT_EQ(std::string(error.what()).rfind("cannot listen on " + hostPort + ": ", 0), 0u)
                << error.what();
        }
        ::close(socket.fd);
    }
}

}  // namespace

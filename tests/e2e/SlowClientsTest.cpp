// A thousand slow clients on loopback must not keep a normal request from being answered. Half of
// them trickle a request head one byte at a time, half connect and say nothing. They come from
// 127.0.0.2 to 127.0.0.9 so that no address reaches the server's per-address connection cap.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/PostStorm.h"
#include "tests/e2e/ServerProcess.h"
#include "tests/support/HttpTestClient.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int SlowClientCount = 1000;
constexpr int SourceAddresses = 8;  // 127.0.0.2 .. 127.0.0.9: 125 connections each

// The test process needs a descriptor per slow client; the server keeps the limit it started with.
void RaiseDescriptorLimit(rlim_t wanted) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    ASSERT_GE(limit.rlim_cur, wanted) << "the hard limit of open files is too low for this test";
}

// Non-blocking connect from the given loopback source address; -1 when the socket cannot be made.
int StartConnect(int port, int sourceLastByte) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl((127u << 24) | static_cast<unsigned>(sourceLastByte));
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the connection has been closed by the server (or failed).
bool IsClosed(int fd) {
    pollfd state{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&state, 1, 0) <= 0) {
        return false;
    }
    if (state.revents & (POLLERR | POLLHUP | POLLRDHUP)) {
        return true;
    }
    char byte;
    return ::recv(fd, &byte, 1, MSG_PEEK) == 0;
}

class SlowClients {
public:
    SlowClients(int count = SlowClientCount, int addresses = SourceAddresses, int trickleEvery = 2)
        : m_count(count), m_addresses(addresses), m_trickleEvery(trickleEvery) {}
    ~SlowClients() {
        m_stop = true;
        if (m_trickle.joinable()) {
            m_trickle.join();
        }
        for (int fd : m_fds) {
            ::close(fd);
        }
    }

    // Opens every connection and waits until the handshakes are done; returns how many completed.
    int Connect(int port, std::chrono::milliseconds deadline) {
        for (int i = 0; i < m_count; ++i) {
            int fd = StartConnect(port, 2 + i % m_addresses);
            if (fd >= 0) {
                m_fds.push_back(fd);
            }
        }
        std::vector<bool> done(m_fds.size(), false);
        int connected = 0;
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (connected < static_cast<int>(m_fds.size()) && std::chrono::steady_clock::now() < until) {
            for (std::size_t i = 0; i < m_fds.size(); ++i) {
                pollfd state{m_fds[i], POLLOUT, 0};
                if (!done[i] && ::poll(&state, 1, 0) > 0) {
                    int error = 0;
                    socklen_t length = sizeof error;
                    ::getsockopt(m_fds[i], SOL_SOCKET, SO_ERROR, &error, &length);
                    done[i] = true;
                    connected += error == 0 ? 1 : 0;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return connected;
    }

    // Every m_trickleEvery-th connection sends one more byte of a request head every half second.
    void StartTrickle() {
        m_trickle = std::thread([this] {
            const std::string head = "GET /Topics.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: slow";
            std::size_t position = 0;
            while (!m_stop) {
                for (std::size_t i = 0; i < m_fds.size(); i += static_cast<std::size_t>(m_trickleEvery)) {
                    ::send(m_fds[i], head.data() + position % head.size(), 1, MSG_NOSIGNAL);
                }
                ++position;
                for (int wait = 0; wait < 50 && !m_stop; ++wait) {
                    std::this_thread::sleep_for(10ms);
                }
            }
        });
    }

    int OpenCount() const {
        int open = 0;
        for (int fd : m_fds) {
            open += IsClosed(fd) ? 0 : 1;
        }
        return open;
    }

private:
    const int m_count;
    const int m_addresses;
    const int m_trickleEvery;
    std::vector<int> m_fds;
    std::atomic<bool> m_stop{false};
    std::thread m_trickle;
};

TEST(SlowClientsTest, AThousandSlowClientsDoNotKeepANormalRequestOrPostFromBeingAnswered) {
    E2eProgramFolder folder;
    ServerProcess server(folder.Folder(), {"--demo"});
    server.Start();
    const TopicForm form = ReadTopicForm(server.Port(), 0);
    RaiseDescriptorLimit(SlowClientCount + 256);

    SlowClients slow;
    ASSERT_EQ(slow.Connect(server.Port(), 15s), SlowClientCount);
    slow.StartTrickle();
    // Give the server time to take every connection into its polling set.
    std::this_thread::sleep_for(1s);
    const int openBefore = slow.OpenCount();
    ASSERT_GE(openBefore, SlowClientCount / 2)
        << "the slow clients must still be there when the normal request comes";

    // The client's own 5 s read time-out is the deadline: a starved request throws.
    testsupport::HttpTestResponse list;
    ASSERT_NO_THROW(list = testsupport::HttpTestClient::Get(server.Port(), "/")) << server.Output();
    EXPECT_EQ(list.status, 200);
    EXPECT_NE(list.body.find("Topic-0.htm"), std::string::npos);

    testsupport::HttpTestResponse posted;
    ASSERT_NO_THROW(posted = testsupport::HttpTestClient::Post(server.Port(), "/PostQuestionnaire",
                                                               PostBody(form, "beside-slow-clients")));
    EXPECT_TRUE(IsResultPage(posted.status, posted.body)) << "status " << posted.status;

    RecordProperty("slow_clients_open_before", openBefore);
    RecordProperty("slow_clients_open_after", slow.OpenCount());
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

// 8 addresses x 300 trickling connections: more than the 256 per address and 2,000 in all that once
// let a few addresses lock everyone out. A normal request must still be answered within a second,
// and the trickling heads are cut off at their deadline however they keep sending.
TEST(SlowClientsTest, TricklingConnectionsFromAFewAddressesLockNobodyOut) {
    constexpr int PerAddress = 300;
    E2eProgramFolder folder;
    ServerProcess server(folder.Folder(), {"--demo"});
    server.Start();
    RaiseDescriptorLimit(SourceAddresses * PerAddress + 256);

    SlowClients slow(SourceAddresses * PerAddress, SourceAddresses, 1);
    ASSERT_EQ(slow.Connect(server.Port(), 20s), SourceAddresses * PerAddress);
    slow.StartTrickle();
    std::this_thread::sleep_for(1s);
    const int openBefore = slow.OpenCount();
    EXPECT_GE(openBefore, SourceAddresses * PerAddress * 9 / 10) << "the server turned the slow clients away";

    const auto started = std::chrono::steady_clock::now();
    testsupport::HttpTestResponse list;
    ASSERT_NO_THROW(list = testsupport::HttpTestClient(server.Port(), 1000).Request("GET", "/Topics.htm"))
        << server.Output();
    EXPECT_EQ(list.status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);

    // The request heads are due 10 s after each connection opened.
    std::this_thread::sleep_for(11s);
    EXPECT_LT(slow.OpenCount(), SourceAddresses * PerAddress / 20);
    RecordProperty("trickling_open_before", openBefore);
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

}  // namespace
}  // namespace e2e

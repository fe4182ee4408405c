/*
 * Measures how gzip affects cached topic pages served over loopback HTTP. It times the raw row
 * read passed in and then TWebService::Start. It asks for every topic page once with gzip accepted
 * and records the resident memory this adds. It fetches Topic-0.htm plain and gzipped to compare
 * bytes on the wire. It compares request rates over alternating rounds. Connection sends requests
 * and splits keep-alive answers by Content-Length. Rate runs two such connections for a fixed
 * time. RssKb and BodyBytes supply the memory and size figures.
 */
#include "bench/CompressedPagesBench.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/SqliteDB.h"
#include "web/WebService.h"
#include "web/http/GzipPieces.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Ends in \r\n because Get adds only the blank line that closes the head after the extra headers.
constexpr const char* GzipHeader = "Accept-Encoding: gzip, deflate, br\r\n";

// The second field of /proc/self/statm is the resident page count, converted to KB. With 4096-byte
// pages the factor is 4, so 1000 resident pages give 4000 KB.
long RssKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A keep-alive connection to 127.0.0.1 reading answers by their Content-Length.
class Connection {
public:
    // The socket is made with the object. A failed connect leaves m_fd at -1, and each later Get
    // then answers empty.
    explicit Connection(int port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // TCP_NODELAY sends each small request at once instead of holding it back while an answer
        // is outstanding.
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Connection() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // Copying is deleted because two copies would close the same descriptor.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The whole answer (head and body), empty on failure.
    std::string Get(const std::string& target, const std::string& headers) {
        // Host is the only header always sent. The caller's headers must each end in \r\n, as
        // GzipHeader does.
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
        if (m_fd < 0 ||
            ::send(m_fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
            return {};
        }
        // m_buffer may already hold the start of this answer, read past the end of the previous
        // one.
        std::size_t headEnd = std::string::npos;
        std::size_t total = std::string::npos;
        while (total == std::string::npos || m_buffer.size() < total) {
            // Once the blank line is found, the body length is read from a "Content-Length: "
            // header. The match is case-sensitive and must lie inside the head.
            if (headEnd == std::string::npos && (headEnd = m_buffer.find("\r\n\r\n")) != std::string::npos) {
                const std::size_t at = m_buffer.find("Content-Length: ");
                if (at == std::string::npos || at > headEnd) {
                    return {};
                }
                // total counts the whole answer. For example, a head ending at offset 100 with
                // Content-Length 500 gives 100 + 4 + 500 = 604 bytes.
                total = headEnd + 4 + std::stoul(m_buffer.substr(at + 16));
                // The loop is re-checked without reading, because the buffer may already hold the
                // whole answer.
                continue;
            }
            char chunk[65536];
            const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
            // A closed connection or an error ends the answer as a failure, even with part of it
            // read.
            if (got <= 0) {
                return {};
            }
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
        // Only this answer's bytes are returned. Bytes beyond total stay buffered for the next Get
        // on the same connection.
        std::string answer = m_buffer.substr(0, total);
        m_buffer.erase(0, total);
        return answer;
    }

private:
    int m_fd;
    std::string m_buffer;
};

// Requests per second of two keep-alive clients asking for the page for that long.
double Rate(int port, const std::string& target, const std::string& headers, double seconds, long& failures) {
    // Each client thread opens its own Connection, so this is also the number of open keep-alive
    // connections.
    constexpr int Clients = 2;
    std::atomic<long> done{0};
    std::atomic<long> failed{0};
    // The deadline is checked before each request, so a request started just before it still
    // finishes and counts.
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> clients;
    for (int c = 0; c < Clients; ++c) {
        clients.emplace_back([&] {
            Connection connection(port);
            while (Clock::now() < until) {
                // The first empty answer stops that client for the rest of the round, so a dropped
                // connection counts once and lowers the rate.
                if (connection.Get(target, headers).empty()) {
                    ++failed;
                    return;
                }
                ++done;
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    failures += failed;
    // The rate divides by the requested time, not the measured time. For example, 20000 answers in
    // a 2 s round give 10000 /s.
    return static_cast<double>(done) / seconds;
}

// An answer without a head end, including an empty one, counts as a body of 0 bytes.
std::size_t BodyBytes(const std::string& answer) {
    const std::size_t headEnd = answer.find("\r\n\r\n");
    return headEnd == std::string::npos ? 0 : answer.size() - headEnd - 4;
}

}  // namespace

int MeasureCompressedPages(const core::ProgramPaths& paths, core::TLogFile& log, const char* key,
                           const std::function<double()>& rawRead) {
    // The raw read runs first, before this function opens the database, so it does not share a
    // warmed connection.
    const double raw = rawRead();
    core::TSqliteDB db(paths.DatabasePath(), key, log);
    web::TWebService service(db, paths, key, log);
    // Taken after the database and service objects exist but before Start, so startRss - openedRss
    // is what Start itself holds.
    const long openedRss = RssKb();
    const auto startAt = Clock::now();
    // Port 0 lets the system pick a free port, and BoundPort reports which one.
    if (!service.Start("127.0.0.1", 0)) {
        std::printf("the service did not start\n");
        return 1;
    }
    const double start = std::chrono::duration<double>(Clock::now() - startAt).count();
    const long startRss = RssKb();
    const int port = service.BoundPort();
    // Topic pages are addressed as /Topic-<index>.htm with indexes 0 to topics - 1, the order of
    // Engine().Topics().
    const int topics = static_cast<int>(service.Engine().Topics().size());

    // Every topic page once with gzip accepted: each one is deflated at this first request.
    std::size_t plainBytes = 0;
    std::size_t gzipBytes = 0;
    const auto warmAt = Clock::now();
    {
        // One keep-alive connection serves the whole warm-up. It closes at the end of the block,
        // before warmRss is read.
        Connection connection(port);
        for (int t = 0; t < topics; ++t) {
            gzipBytes += BodyBytes(connection.Get("/Topic-" + std::to_string(t) + ".htm", GzipHeader));
        }
    }
    const double warm = std::chrono::duration<double>(Clock::now() - warmAt).count();
    const long warmRss = RssKb();
    // The plain size is summed from the cached GBK pages, not fetched over the wire.
    for (const auto& topic : service.Engine().Topics()) {
        plainBytes += topic.Page.Gbk.size();
    }

    Connection one(port);
    // One answer each way over the same connection gives the on-the-wire sizes printed below.
    const std::string plain = one.Get("/Topic-0.htm", "");
    const std::string zipped = one.Get("/Topic-0.htm", GzipHeader);

    constexpr int Rounds = 5;
    constexpr double RoundSeconds = 2.0;
    std::vector<double> plainRates;
    std::vector<double> gzipRates;
    long failures = 0;
    // Each round runs a plain rate and then a gzip rate, so load from elsewhere on the machine
    // falls on both alike.
    for (int round = 0; round < Rounds; ++round) {
        plainRates.push_back(Rate(port, "/Topic-0.htm", "", RoundSeconds, failures));
        gzipRates.push_back(Rate(port, "/Topic-0.htm", GzipHeader, RoundSeconds, failures));
    }
    std::sort(plainRates.begin(), plainRates.end());
    std::sort(gzipRates.begin(), gzipRates.end());
    // With 5 sorted rounds, index 2 is the median.
    const double plainRate = plainRates[Rounds / 2];
    const double gzipRate = gzipRates[Rounds / 2];

    // Both differences are in KB, divided by 1024 for MB.
    const double startMb = static_cast<double>(startRss - openedRss) / 1024;
    const double addedMb = static_cast<double>(warmRss - startRss) / 1024;
    std::printf("\ncompressed pages, %d topics\n", topics);
    std::printf("  raw read of the rows (C API)        : %8.3f s\n", raw);
    std::printf("  TWebService::Start                  : %8.3f s = %.2f x the raw read\n", start,
                start / raw);
    std::printf("  Topic-0.htm on the wire, plain      : %8zu bytes (body %zu)\n", plain.size(),
                BodyBytes(plain));
    std::printf("  Topic-0.htm on the wire, gzip       : %8zu bytes (body %zu)\n", zipped.size(),
                BodyBytes(zipped));
    const std::size_t headEnd = plain.find("\r\n\r\n");
    const std::size_t wholeDeflated =
        headEnd == std::string::npos ? 0 : web::DeflatePiece(plain.substr(headEnd + 4)).deflated.size();
    std::printf("  the plain body deflated as a whole  : %8zu bytes + 20 of gzip header, end and trailer\n",
                wholeDeflated);
    std::printf("  held after start                    : %8.1f MB\n", startMb);
    std::printf("  every topic page once with gzip     : %8.3f s (%.0f us per page, deflated at it)\n", warm,
                warm * 1e6 / std::max(1, topics));
    std::printf("  topic pages plain / gzip bodies     : %8.1f / %.1f MB\n",
                static_cast<double>(plainBytes) / 1e6, static_cast<double>(gzipBytes) / 1e6);
    // startMb below 1 KB's worth (0 or less) is replaced by 1 to avoid a division by zero.
    std::printf("  added by the compressed copies      : %8.1f MB = %.1f %% of the held memory\n", addedMb,
                100 * addedMb / (startMb > 0 ? startMb : 1));
    std::printf(
        "  Topic-0.htm keep-alive, 2 clients   : plain %.0f /s, gzip %.0f /s = %.1f %% (median of %d "
        "rounds taking turns; %ld failures)\n",
        plainRate, gzipRate, 100 * gzipRate / plainRate, Rounds, failures);
    std::printf("    rounds plain:");
    for (double rate : plainRates) {
        std::printf(" %.0f", rate);
    }
    std::printf("\n    rounds gzip :");
    for (double rate : gzipRates) {
        std::printf(" %.0f", rate);
    }
    std::printf("\n");
    // Flushed so the figures appear before the node child process writes to the same output.
    std::fflush(stdout);
    // First paint in Chromium under slow 3G, while the service still runs (needs node and the
    // browser tests' playwright-core).
    if (const char* rounds = std::getenv("QN_FIRST_PAINT_ROUNDS")) {
        // The rounds value goes through atoi, so a non-numeric value becomes 0.
        const std::string command = std::string("node ") + QN_SOURCE_DIR +
                                    "/bench/web/first-paint.mjs http://127.0.0.1:" + std::to_string(port) +
                                    "/Topic-0.htm " + std::to_string(std::atoi(rounds));
        // A non-zero exit status from the script counts as one more failure in the return code.
        if (std::system(command.c_str()) != 0) {
            ++failures;
        }
    }
    service.Stop();
    // Returns 1 when any request round or the first-paint run had a failure.
    return failures == 0 ? 0 : 1;
}

}  // namespace bench

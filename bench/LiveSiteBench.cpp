/*
 * Measures the web service while its data changes. Two clients fetch topic pages over fresh
 * connections during a run of questionnaire edits, each followed by a refresh and a wait for a new
 * snapshot. The same load is then timed for as long without edits. After that it times the
 * change-version check alone, and the delay between an insert on another connection and the new
 * topic appearing on Topic-0.htm. Fetch is the single request, RunLoad the timed client pair, and
 * WaitForSwap the pointer comparison that marks a finished rebuild.
 */
#include "bench/LiveSiteBench.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/SqliteConnection.h"
#include "core/SqliteDB.h"
#include "web/WebService.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// One GET on a fresh connection; the whole response, empty on failure.
std::string Fetch(int port, const std::string& target) {
    // Each call opens its own socket and closes it before returning, so each request pays for a
    // new connection.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return {};
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request =
            "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
            char buffer[65536];
            ssize_t got = 0;
            while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
                response.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    ::close(fd);
    return response;
}

// Filled by RunLoad: requests per second, the 99th-percentile latency in ms, and the count of
// non-200 answers.
struct Load {
    double rate = 0;
    double p99Ms = 0;
    long failures = 0;
};

// Clients asking for topic pages until stop; the rate and the latencies of the whole run.
Load RunLoad(int port, int topics, const std::atomic<bool>& stop) {
    // Client c asks for indexes c, c+2, c+4, …, so client 0 takes the even steps and client 1 the
    // odd ones. Each index is mapped onto a page by i % topics, which needs topics > 0.
    constexpr int Clients = 2;
    std::vector<std::vector<double>> latencies(Clients);
    std::vector<long> failures(Clients, 0);
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < Clients; ++c) {
        clients.emplace_back([&, c] {
            for (int i = c; !stop.load(); i += Clients) {
                const auto before = Clock::now();
                const std::string response = Fetch(port, "/Topic-" + std::to_string(i % topics) + ".htm");
                // Latencies are recorded for failed answers too, so they also count in the rate
                // and the percentile.
                latencies[c].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - before).count());
                // An empty or short response also fails this comparison and is counted.
                if (response.compare(0, 12, "HTTP/1.1 200") != 0) {
                    ++failures[c];
                }
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    Load load;
    for (int c = 0; c < Clients; ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        load.failures += failures[c];
    }
    std::sort(all.begin(), all.end());
    // The rate uses the time since before the threads were made, so thread start-up is included.
    load.rate = static_cast<double>(all.size()) / seconds;
    // With 1000 sorted latencies, the index is 1000 × 99 / 100 = 990.
    load.p99Ms = all.empty() ? 0 : all[all.size() * 99 / 100];
    return load;
}

// Waits until the service serves a snapshot other than this one.
void WaitForSwap(web::TWebService& service, const web::TSnapshotPtr& before) {
    // Snapshots are compared as pointers. Any newly published snapshot ends the wait, polled every
    // 200 µs with no time limit.
    while (service.Engine().Snapshot() == before) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace

int MeasureLiveSite(const core::ProgramPaths& paths, core::TLogFile& log, const char* key, int topics) {
    core::TSqliteDB db(paths.DatabasePath(), key, log);
    web::TWebService service(db, paths, key, log);
    if (!service.Start("127.0.0.1", 0)) {
        std::printf("the service did not start\n");
        return 1;
    }
    const int port = service.BoundPort();
    // A separate connection writes, as another process would, while the service reads through its
    // own.
    core::TSqliteConnection writer(paths.DatabasePath(), core::DefaultBusyTimeoutMs, key);

    // The same load for as long as the rebuilds take, first without them.
    std::atomic<bool> stop{false};
    Load rebuilding;
    double rebuildSeconds = 0;
    {
        std::thread load([&] { rebuilding = RunLoad(port, topics, stop); });
        const auto start = Clock::now();
        // Questionnaire ids 1 to topics are edited, which matches the ids FillDatabase gave a
        // fresh database. Appending '。' to question SNO 1 changes each page once.
        for (int q = 1; q <= topics; ++q) {
            // The snapshot is taken before the write, so a swap caused by this write cannot be
            // missed.
            const web::TSnapshotPtr before = service.Engine().Snapshot();
            writer.Execute("UPDATE Question SET Title = Title || '。' WHERE QuestionnaireID = ? AND SNO = 1",
                           {static_cast<std::int64_t>(q)});
            // RefreshSoon asks for a rebuild at once. WaitForSwap then blocks until it is served,
            // so the edits run one after another.
            service.RefreshSoon();
            WaitForSwap(service, before);
        }
        rebuildSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        stop = true;
        load.join();
    }
    // The flag is reset so the second load runs until set again.
    stop = false;
    Load quiet;
    {
        std::thread load([&] { quiet = RunLoad(port, topics, stop); });
        // The quiet run lasts as long as the rebuilding run, so both figures cover the same length
        // of time.
        std::this_thread::sleep_for(std::chrono::duration<double>(rebuildSeconds));
        stop = true;
        load.join();
    }

    constexpr int Checks = 20000;
    const auto checkStart = Clock::now();
    // The check results are summed and printed, so the calls have an effect that is observed.
    std::int64_t sink = 0;
    for (int i = 0; i < Checks; ++i) {
        sink += web::TQuestionnaire::ReadChangeVersion(writer);
    }
    const double checkUs =
        std::chrono::duration<double, std::micro>(Clock::now() - checkStart).count() / Checks;

    // Published by another connection, found by the service's own check (no hint).
    std::vector<double> published;
    for (int trial = 0; trial < 5; ++trial) {
        // The new topic's CreateDate lies far after the 2013 dates written by the fill. No refresh
        // hint is given, so only the service's own check can publish it.
        writer.Execute(
            "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
            "CreateDate, "
            "Active) VALUES (1, 1, 0, 0, 0, '新话题', '2099-01-01 00:00:00', 1)");
        // The page is searched for value="<new id>", the form of the new topic's id that this loop
        // expects on Topic-0.htm.
        const std::string wanted = "value=\"" + std::to_string(writer.LastInsertRowId()) + "\"";
        const auto start = Clock::now();
        // The page is fetched every millisecond until the id appears. There is no upper limit on
        // the wait.
        while (Fetch(port, "/Topic-0.htm").find(wanted) == std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        published.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // The pause grows by 137 ms per trial (0, 137, 274, …), so each insert lands at a
        // different point relative to the service's periodic check.
        std::this_thread::sleep_for(std::chrono::milliseconds(137 * trial));
    }
    // Five sorted trials give the minimum at front, the median at index 2, and the maximum at
    // back.
    std::sort(published.begin(), published.end());

    std::printf("\nlive site, %d topics (sink %lld)\n", topics, static_cast<long long>(sink));
    std::printf("  %d questionnaires changed and rebuilt one after another: %.2f s (%.2f ms each)\n", topics,
                rebuildSeconds, rebuildSeconds * 1000 / topics);
    std::printf("  page requests while rebuilding : %8.0f /s, p99 %.2f ms, %ld failed\n", rebuilding.rate,
                rebuilding.p99Ms, rebuilding.failures);
    std::printf("  page requests without rebuilds : %8.0f /s, p99 %.2f ms, %ld failed\n", quiet.rate,
                quiet.p99Ms, quiet.failures);
    std::printf("  one change check               : %8.2f us\n", checkUs);
    std::printf("  publish to served (5 trials)   : min %.0f ms, median %.0f ms, max %.0f ms\n",
                published.front(), published[2], published.back());
    service.Stop();
    return 0;
}

}  // namespace bench

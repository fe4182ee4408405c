// The service as systemd runs it: log entries on standard error (the journal) without day files,
// a failed start whose reason is its last line, and SIGHUP serving on after a reload.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/e2e/ServerProcess.h"
#include "tests/support/HttpTestClient.h"

namespace {

// Drops trailing line breaks, then keeps the text after the last remaining one. "a\nb\n\n" gives
// "b"; text without a break is returned whole, and empty text gives "".
std::string LastLine(const std::string& text) {
    const std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

// Any .txt file under Log counts as a day file.
bool HasDayFile(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder + "Log")) {
        if (entry.path().extension() == ".txt") {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(ServiceJournalTest, AFailedStartEndsWithItsReasonOnStandardErrorAndNoDayFile) {
    e2e::E2eProgramFolder folder;
    std::ofstream(folder.Folder() + "Config.ini") << "[Global]\nLogFiles=0\n";
    // A port another program holds.
    const int busy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(busy, 1), 0);
    ::getsockname(busy, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));

    // The later --port wins over the one the fixture gives.
    e2e::ServerProcess server(folder.Folder(), {"--demo", "--port", port});
    // The program ends without printing its "Serving" line, so Start throws.
    EXPECT_THROW(server.Start(), std::runtime_error);
    ::close(busy);
    const std::string errors = e2e::ReadFileText(folder.Folder() + "server.err");
    EXPECT_EQ(LastLine(errors), "questionnaire-server: the service could not start on 127.0.0.1:" + port +
                                    ": cannot listen on 127.0.0.1:" + port + ": Address already in use")
        << errors;
    EXPECT_FALSE(HasDayFile(folder.Folder())) << "LogFiles=0: the journal only";
}

TEST(ServiceJournalTest, SighupReloadsAndServesOnTheSamePort) {
    e2e::E2eProgramFolder folder;
    // --log-stderr sends log lines to server.err, which Output reads back.
    e2e::ServerProcess server(folder.Folder(), {"--demo", "--log-stderr"});
    server.Start();
    ASSERT_EQ(::kill(server.Pid(), SIGHUP), 0);
    // Waits up to 20 s for the reload message before checking it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.Output().find("Reloaded the templates") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(server.Output().find("Reloaded the templates"), std::string::npos) << server.Output();
    // Port() is unchanged, so this request reaches the same listening port after the reload.
    EXPECT_EQ(testsupport::HttpTestClient::Get(server.Port(), "/").status, 200);
    EXPECT_EQ(server.Stop(), 0);
}

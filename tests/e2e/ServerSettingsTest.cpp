// The headless program's security settings: the warning while the built-in key is in use, the key
// file and its mode, private database files, and self-registration off unless Config.ini allows it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/Gbk.h"
#include "tests/e2e/ServerProcess.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/TestDatabase.h"

namespace {

// Searched for both in the program's output and in its day log files.
constexpr const char* Warning = "WARNING: the database is encrypted with the built-in key";

// Permission bits only. A failed stat records a test failure and returns 0, because `status` is
// zero-initialised.
unsigned Mode(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement; any previous content
    // is replaced.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

testsupport::HttpTestResponse Register(int port, const std::string& name) {
    // Both password fields match, so the outcome depends only on whether registration is open.
    return testsupport::HttpTestClient::Post(port, "/Register.htm",
                                             "UserName=" + name + "&Password=abcdef&Password2=abcdef");
}

}  // namespace

TEST(ServerSettingsTest, BuiltInKeyIsWarnedAboutAndRegistrationIsOffByDefault) {
    if (std::getenv("QUESTIONNAIRE_DB_KEY") != nullptr) {
        GTEST_SKIP() << "QUESTIONNAIRE_DB_KEY is set: the built-in key is not in use";
    }
    e2e::E2eProgramFolder folder;
    e2e::ServerProcess server(folder.Folder(), {"--demo"});
    server.Start();
    EXPECT_NE(server.Output().find(Warning), std::string::npos) << server.Output();
    EXPECT_EQ(Mode(folder.Folder() + "Database"), 0700u);
    EXPECT_EQ(Mode(folder.DatabasePath()), 0600u);
    const auto refused = Register(server.Port(), "wang");
    // The page is GBK-encoded, so it is converted before searching for the UTF-8 refusal text.
    EXPECT_NE(core::GbkToUtf8Lenient(refused.body).find("本站未开放注册"), std::string::npos);
    EXPECT_EQ(server.Stop(), 0);
    std::string log;
    // Every file in Log is read, so the warning must also have reached a log file, not only
    // standard error.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Folder() + "Log")) {
        log += core::GbkToUtf8Lenient(e2e::ReadFileText(entry.path().string()));
    }
    EXPECT_NE(log.find(Warning), std::string::npos);
}

TEST(ServerSettingsTest, KeyFileMustBeItsOwnersOnly) {
    e2e::E2eProgramFolder folder;
    const std::string keyPath = folder.Folder() + "db.key";
    // The key file is written with a trailing line break and mode 0644, which the first start must
    // refuse.
    WriteText(keyPath, "file-key-0123\n");
    ::chmod(keyPath.c_str(), 0644);
    // CRLF line endings in Config.ini. Registration=1 is checked once the server does start.
    WriteText(folder.Folder() + "Config.ini", "[Global]\r\nDatabaseKeyFile=db.key\r\nRegistration=1\r\n");
    e2e::ServerProcess refused(folder.Folder(), {"--demo"});
    // The refusal happens before the "Serving" line, so Start throws. The reason must point to the
    // chmod that fixes it.
    EXPECT_THROW(refused.Start(), std::runtime_error);
    EXPECT_NE(refused.Output().find("chmod 600"), std::string::npos) << refused.Output();

    ::chmod(keyPath.c_str(), 0600);
    e2e::ServerProcess server(folder.Folder(), {"--demo"});
    server.Start();
    EXPECT_EQ(server.Output().find(Warning), std::string::npos) << server.Output();
    // 302 means the registration was accepted, unlike the refusal page in the default setup.
    EXPECT_EQ(Register(server.Port(), "wang").status, 302) << "Config.ini allows registration";
    // The shipped template store is under the build's key, not the file's: the pages still show.
    const auto list = testsupport::HttpTestClient::Get(server.Port(), "/");
    EXPECT_NE(list.body.find("id=\"TopicList\""), std::string::npos) << list.body.substr(0, 300);
    EXPECT_EQ(server.Stop(), 0);
    // The database is under the file's key, without its final line break.
    int status = -1;
    const std::string users = testsupport::RunSqlcipherShell(folder.DatabasePath(), "file-key-0123",
                                                             "SELECT Username FROM User;", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(users.find("wang"), std::string::npos) << users;
    // The one-shot commands read the same key file.
    const std::string exported = folder.Folder() + "demo.json";
    const std::string command = std::string(QN_SERVER_EXE) + " --home " + folder.Folder() +
                                " --export-questionnaire 1 --output " + exported + " >/dev/null 2>&1";
    // The shell discards the command's output; only its exit status and the exported file are
    // checked.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_NE(e2e::ReadFileText(exported).find("\"format\": 1"), std::string::npos);
}

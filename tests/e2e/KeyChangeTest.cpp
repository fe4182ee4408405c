// A served folder moves to a key of its own with the real program: refused while the service holds
// the folder, then done, and the service serves the same answers again under the new key; a wrong
// key is one line naming where it came from.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/PostStorm.h"
#include "tests/e2e/ServerProcess.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/TestDatabase.h"

namespace {

constexpr const char* NewKey = "e2e-new-key-7890";

void WritePrivate(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), 0600);
}

std::string CountUnderKey(const std::string& database, const std::string& key) {
    int status = -1;
    std::string count =
        testsupport::RunSqlcipherShell(database, key, "SELECT count(*) FROM UserEvaluation;", &status);
    while (!count.empty() && (count.back() == '\n' || count.back() == '\r')) {
        count.pop_back();
    }
    return count;
}

void PostOnce(int port, const std::string& marker) {
    const e2e::TopicForm form = e2e::ReadTopicForm(port, 0);
    const auto posted =
        testsupport::HttpTestClient::Post(port, "/PostQuestionnaire", e2e::PostBody(form, marker));
    EXPECT_TRUE(e2e::IsResultPage(posted.status, posted.body)) << "status " << posted.status;
}

}  // namespace

TEST(KeyChangeTest, AServedFolderChangesItsKeyAndServesItsAnswersAgain) {
    e2e::E2eProgramFolder folder;
    const std::string newKeyFile = folder.Folder() + "new.key";
    WritePrivate(newKeyFile, std::string(NewKey) + "\n");
    {
        e2e::ServerProcess server(folder.Folder(), {"--demo"});
        server.Start();
        PostOnce(server.Port(), "before-the-key-change");
        int status = -1;
        const std::string busy =
            e2e::RunServerCommand(folder.Folder(), {"--change-key", "--new-key-file", newKeyFile}, status);
        EXPECT_EQ(status, 3) << busy;
        EXPECT_EQ(server.Stop(), 0);
    }
    int status = -1;
    const std::string changed =
        e2e::RunServerCommand(folder.Folder(), {"--change-key", "--new-key-file", newKeyFile}, status);
    ASSERT_EQ(status, 0) << changed;
    EXPECT_NE(changed.find(folder.Folder() + "db.key"), std::string::npos) << changed;
    EXPECT_EQ(CountUnderKey(folder.DatabasePath(), NewKey), "1");

    // The first run's lines are appended to; only this run's count.
    std::filesystem::remove(folder.Folder() + "server.err");
    e2e::ServerProcess again(folder.Folder(), {});
    again.Start();
    EXPECT_EQ(again.Output().find("built-in key"), std::string::npos) << again.Output();
    const auto list = testsupport::HttpTestClient::Get(again.Port(), "/");
    EXPECT_NE(list.body.find("Topic-0.htm"), std::string::npos) << "the templates open under the new key";
    PostOnce(again.Port(), "after-the-key-change");
    EXPECT_EQ(again.Stop(), 0);
    EXPECT_EQ(CountUnderKey(folder.DatabasePath(), NewKey), "2");

    // A key file that does not hold the folder's key: one line that says so and where the key came from.
    const std::string wrongKeyFile = folder.Folder() + "wrong.key";
    WritePrivate(wrongKeyFile, "not-this-folders-key\n");
    const std::string refused = e2e::RunServerCommand(
        folder.Folder(),
        {"--db-key-file", wrongKeyFile, "--report", "server", "--output", folder.Folder() + "s.csv"}, status);
    EXPECT_EQ(status, 2) << refused;
    EXPECT_NE(refused.find("wrong database key (or a damaged file)"), std::string::npos) << refused;
    EXPECT_NE(refused.find("the key file \"" + wrongKeyFile + "\""), std::string::npos) << refused;
    std::string log;
    for (const auto& day : std::filesystem::directory_iterator(folder.Folder() + "Log")) {
        log += e2e::ReadFileText(day.path().string());
    }
    EXPECT_NE(log.find("wrong database key (or a damaged file)"), std::string::npos) << "logged too";
}

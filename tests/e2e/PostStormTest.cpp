// Posts under load and across a crash, through the real server program: what a respondent was told
// is stored must be stored, once, and the database must survive the program being killed.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "tests/e2e/PostStorm.h"
#include "tests/e2e/ServerProcess.h"
#include "tests/support/HttpTestClient.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// How often each marker occurs among the stored free texts; posts carry exactly one marker each.
std::map<std::string, int> CountMarkers(const std::vector<StoredPost>& posts, const std::string& prefix,
                                        int& postsWithoutMarker) {
    // Scans the backtick-separated free-text items of each post and tallies the items that start
    // with the prefix. A post whose free texts contain no prefixed item, or more than one, counts
    // once in postsWithoutMarker. For example, items {"storm-3-7", "x"} add one to
    // counts["storm-3-7"], while {"storm-3-7", "storm-3-8"} add both and mark the post.
    std::map<std::string, int> counts;
    postsWithoutMarker = 0;
    for (const StoredPost& post : posts) {
        int found = 0;
        for (const std::string& item : ListItems(post.specialAnswer)) {
            // rfind with start position 0 only matches at the beginning, so this is a starts-with
            // test.
            if (item.rfind(prefix, 0) == 0) {
                ++counts[item];
                ++found;
            }
        }
        if (found != 1) {
            ++postsWithoutMarker;
        }
    }
    return counts;
}

// At most the first five errors, one per line, keep failure messages short; there is none when the
// storm had no errors.
std::string FirstErrors(const StormResult& result) {
    std::string text;
    for (std::size_t i = 0; i < result.errors.size() && i < 5; ++i) {
        text += result.errors[i] + "\n";
    }
    return text;
}

class PostStormTest : public ::testing::Test {
protected:
    // Each test gets its own folder and a freshly started server.
    void SetUp() override { m_server.Start(); }

    // Reads the database file from outside the server; every test calls it after the server has
    // stopped. Posts stored without their result page arriving are tolerated, but they too must
    // appear exactly once.
    void ExpectEveryAcknowledgedPostStoredOnce(const StormResult& result, const std::string& prefix) {
        std::vector<StoredPost> posts = ReadStoredPosts(m_folder.DatabasePath());
        int postsWithoutMarker = 0;
        std::map<std::string, int> counts = CountMarkers(posts, prefix, postsWithoutMarker);
        EXPECT_EQ(postsWithoutMarker, 0) << "stored posts must carry the one free text they were sent with";
        for (const std::string& marker : result.acknowledged) {
            EXPECT_EQ(counts[marker], 1) << "acknowledged post " << marker;
        }
        for (const auto& [marker, count] : counts) {
            EXPECT_EQ(count, 1) << "post " << marker << " stored more than once";
        }
        for (const StoredPost& post : posts) {
            // ReadStoredPosts gives -1 when the UserEvaluation row has no JoinUser row; anonymous
            // posts are expected to carry user 0.
            EXPECT_EQ(post.userId, 0) << "evaluation of JoinUserID " << post.joinUserId
                                      << " without its anonymous participation row";
            // The form's forged "IP" field must never reach the database.
            EXPECT_EQ(post.ip, "127.0.0.1");
        }
        // Equal totals mean no participation row was stored without its evaluation row, or the
        // other way round.
        EXPECT_EQ(CountRows(m_folder.DatabasePath(), "JoinUser"),
                  CountRows(m_folder.DatabasePath(), "UserEvaluation"))
            << "a participation and its evaluation are stored together or not at all";
    }

    // m_folder is declared first, so it exists before m_server takes its path. It is also
    // destroyed after m_server, whose destructor kills a still-running server before the folder is
    // removed.
    E2eProgramFolder m_folder;
    ServerProcess m_server{m_folder.Folder(), {"--demo"}};
};

TEST_F(PostStormTest, ThirtyTwoConnectionsPostingAtOnceStoreEveryAcknowledgedPostOnce) {
    const TopicForm form = ReadTopicForm(m_server.Port(), 0);
    std::atomic<bool> stop{false};
    const StormResult result = RunPostStorm(m_server.Port(), form, 32, 5s, "storm-", stop);

    EXPECT_TRUE(result.errors.empty()) << result.errors.size() << " posts got no result page, first:\n"
                                       << FirstErrors(result);
    // At least one acknowledged post per connection on average, so the checks below are not
    // vacuous.
    ASSERT_GE(result.acknowledged.size(), 32u) << "the storm must have stored something to check";
    ASSERT_EQ(m_server.Stop(), 0) << m_server.Output();

    ExpectEveryAcknowledgedPostStoredOnce(result, "storm-");
    RecordProperty("acknowledged_posts", static_cast<int>(result.acknowledged.size()));
}

// What "systemctl stop" does to the service: SIGTERM while posts arrive. The posts in flight finish
// and are stored, and the program ends with status 0.
TEST_F(PostStormTest, SigtermDuringAStormEndsCleanlyAndKeepsEveryAcknowledgedPost) {
    const TopicForm form = ReadTopicForm(m_server.Port(), 0);
    std::atomic<bool> stop{false};
    StormResult result;
    // The storm runs on its own thread because Stop blocks. `result` is written by that thread and
    // read only after join.
    std::thread storm([&] { result = RunPostStorm(m_server.Port(), form, 16, 20s, "term-", stop); });
    std::this_thread::sleep_for(1500ms);
    const int status = m_server.Stop();
    // The flag is set only after the server has ended, so clients keep posting through the whole
    // shutdown. Posts made after the end land in `unanswered`, which is why `errors` is not
    // required to be empty here.
    stop = true;
    storm.join();
    // The ASSERTs come after join: returning early with a joinable std::thread would call
    // std::terminate.
    ASSERT_EQ(status, 0) << m_server.Output();
    ASSERT_FALSE(result.acknowledged.empty()) << "no post was answered before the stop:\n"
                                              << FirstErrors(result);

    EXPECT_EQ(IntegrityCheck(m_folder.DatabasePath()), "ok");
    ExpectEveryAcknowledgedPostStoredOnce(result, "term-");
}

TEST_F(PostStormTest, KilledDuringAStormTheDatabaseStaysWholeAndKeepsEveryAcknowledgedPost) {
    const TopicForm form = ReadTopicForm(m_server.Port(), 0);
    std::atomic<bool> stop{false};
    StormResult result;
    std::thread storm([&] { result = RunPostStorm(m_server.Port(), form, 16, 20s, "crash-", stop); });
    std::this_thread::sleep_for(1500ms);
    // SIGKILL gives the program no chance to run any shutdown code before the database is
    // examined.
    m_server.Kill();
    stop = true;
    storm.join();
    ASSERT_FALSE(result.acknowledged.empty()) << "no post was answered before the kill:\n"
                                              << FirstErrors(result);

    // The posts went through the write-ahead log, which the killed program left behind.
    EXPECT_GT(std::filesystem::file_size(m_folder.DatabasePath() + "-wal"), 0u);
    // A second start must get past the lock file and the log the killed program left.
    m_server.Start();
    testsupport::HttpTestClient client(m_server.Port(), 20000);
    // This marker also starts with "crash-", so the final check requires this post to be stored
    // exactly once as well.
    testsupport::HttpTestResponse after =
        client.Request("POST", "/PostQuestionnaire", PostBody(form, "crash-after-restart"),
                       "Content-Type: application/x-www-form-urlencoded\r\n");
    EXPECT_TRUE(IsResultPage(after.status, after.body)) << "status " << after.status;
    ASSERT_EQ(m_server.Stop(), 0) << m_server.Output();

    EXPECT_EQ(IntegrityCheck(m_folder.DatabasePath()), "ok");
    ExpectEveryAcknowledgedPostStoredOnce(result, "crash-");
    // RecordProperty writes these counts into the test report.
    RecordProperty("acknowledged_before_kill", static_cast<int>(result.acknowledged.size()));
    RecordProperty("unanswered_from_the_kill_on", static_cast<int>(result.unanswered.size()));
}

TEST_F(PostStormTest, ABackupTakenWhilePostsArriveHoldsEveryPostAcknowledgedBeforeIt) {
    const TopicForm form = ReadTopicForm(m_server.Port(), 0);
    std::atomic<bool> stop{false};
    AcknowledgedSoFar live;
    StormResult result;
    // `live` lets the main thread see acknowledgements while the storm is still running.
    std::thread storm([&] { result = RunPostStorm(m_server.Port(), form, 16, 30s, "backup-", stop, &live); });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Waits up to 20 s for 50 acknowledged posts before taking the backup.
    while (live.Snapshot().size() < 50 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    // Taken before the backup command starts, so every marker in it was acknowledged before the
    // backup began.
    const std::vector<std::string> before = live.Snapshot();
    const std::string backup = m_folder.Folder() + "Backup.bak";
    int status = -1;
    // A second run of the program performs the backup while the first one goes on serving posts.
    const std::string output = RunServerCommand(m_folder.Folder(), {"--backup", backup}, status);
    stop = true;
    storm.join();
    ASSERT_GE(before.size(), 50u) << FirstErrors(result);
    ASSERT_EQ(status, 0) << output;
    EXPECT_TRUE(result.errors.empty()) << FirstErrors(result);

    EXPECT_EQ(IntegrityCheck(backup), "ok");
    // Masks to the permission bits and requires exactly owner read and write, mode 0600.
    EXPECT_EQ(std::filesystem::status(backup).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    int postsWithoutMarker = 0;
    std::map<std::string, int> counts = CountMarkers(ReadStoredPosts(backup), "backup-", postsWithoutMarker);
    // Only posts acknowledged before the backup are required. Later ones may or may not be in the
    // copy.
    for (const std::string& marker : before) {
        EXPECT_EQ(counts[marker], 1) << "acknowledged before the backup began: " << marker;
    }
    EXPECT_EQ(CountRows(backup, "JoinUser"), CountRows(backup, "UserEvaluation"))
        << "the copy holds each post whole or not at all";
    // The live database is checked too, once its server has stopped.
    ASSERT_EQ(m_server.Stop(), 0) << m_server.Output();
    ExpectEveryAcknowledgedPostStoredOnce(result, "backup-");
}

}  // namespace
}  // namespace e2e

// A running server follows a topic published by a second program run on the same folder: the topic is
// listed within two seconds without a restart, a post to it is graded by its answer key, and a topic
// published with an opening time in the future is not listed while its page says when it opens.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <thread>

#include "core/DateText.h"
#include "core/Gbk.h"
#include "tests/e2e/PostStorm.h"
#include "tests/e2e/ServerProcess.h"
#include "tests/support/HttpTestClient.h"

namespace {

std::string GetUtf8(int port, const std::string& target) {
    return core::GbkToUtf8Lenient(testsupport::HttpTestClient::Get(port, target).body);
}

// Polls the page every 100 ms until it contains text; false when two seconds passed first.
bool ShowsWithinTwoSeconds(int port, const std::string& target, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (GetUtf8(port, target).find(text) != std::string::npos) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Runs `--publish` as a second program and returns the TopicID it prints (0 when it failed).
long long Publish(const std::string& home, std::vector<std::string> arguments, std::string& output) {
    arguments.insert(arguments.begin(), {"--publish", "1"});
    int status = -1;
    output = e2e::RunServerCommand(home, arguments, status);
    std::smatch id;
    static const std::regex idLine(R"((?:^|\n)(\d+)\n)");
    if (status != 0 || !std::regex_search(output, id, idLine)) {
        return 0;
    }
    return std::stoll(id[1].str());
}

// The score on a result page, or -1 when the page shows none.
double ScoreOf(const std::string& page) {
    std::smatch score;
    static const std::regex scorePattern("您的得分：<font color=red><b>([0-9.]+)");
    return std::regex_search(page, score, scorePattern) ? std::stod(score[1].str()) : -1;
}

}  // namespace

TEST(LivePublishTest, TopicPublishedBySecondProgramIsServedGradedAndScheduledOneWaits) {
    e2e::E2eProgramFolder folder;
    e2e::ServerProcess server(folder.Folder(), {"--demo"});
    server.Start();
    const int port = server.Port();

    std::string output;
    const long long published = Publish(folder.Folder(), {"--title", "第二轮测验", "--can-repost"}, output);
    ASSERT_GT(published, 1) << output;
    ASSERT_TRUE(ShowsWithinTwoSeconds(port, "/", "第二轮测验")) << server.Output();

    // The newest topic takes the first place of the list.
    const e2e::TopicForm form = e2e::ReadTopicForm(port, 0);
    ASSERT_EQ(form.topicId, std::to_string(published));
    const std::string allA = e2e::PostBody(form, "all-A");
    // The demo's first question is keyed "B": answering it right must add its ten points.
    const std::string firstRight = std::regex_replace(allA, std::regex("QuestionID-1=A"), "QuestionID-1=B");
    ASSERT_NE(firstRight, allA);
    const double wrong = ScoreOf(
        core::GbkToUtf8Lenient(testsupport::HttpTestClient::Post(port, "/PostQuestionnaire", allA).body));
    const double right = ScoreOf(core::GbkToUtf8Lenient(
        testsupport::HttpTestClient::Post(port, "/PostQuestionnaire", firstRight).body));
    ASSERT_GE(wrong, 0);
    EXPECT_EQ(right, wrong + 10);

    const std::string opens = core::FormatDateTime(core::LocalTime(std::time(nullptr) + 3600));
    const long long scheduled = Publish(folder.Folder(), {"--title", "明日测验", "--start", opens}, output);
    ASSERT_GT(scheduled, published) << output;
    ASSERT_TRUE(ShowsWithinTwoSeconds(port, "/Topic.htm?TopicID=" + std::to_string(scheduled),
                                      "本问卷将于 " + opens + " 开始"))
        << server.Output();
    EXPECT_EQ(GetUtf8(port, "/").find("明日测验"), std::string::npos);
    EXPECT_EQ(e2e::ReadTopicForm(port, 0).topicId, std::to_string(published));
    EXPECT_EQ(server.Stop(), 0);
}

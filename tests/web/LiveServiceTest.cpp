// The running service over HTTP while another connection changes the database: a published topic
// served within two seconds, posts from pages served before a change, a deactivated topic and a
// closed one. The engine's clock is the fixture's, so schedules need no waiting.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/AsciiText.h"
#include "core/DateText.h"
#include "core/SqliteConnection.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WebServiceFixture.h"

namespace {

using testsupport::Utf8;

class LiveServiceTest : public testsupport::WebServiceFixture {
protected:
    // Another writer of the file, as a second program would be. It waits as long as a real one would
    // behind the service's posts: a throw here would leave the client threads running unjoined.
    void Write(const std::string& sql) {
        core::TSqliteConnection writer(database.Location().path, 10000, testsupport::TestKey);
        writer.Execute(sql);
    }
    // Polls the page until it contains text; false after two seconds.
    bool ShowsWithinTwoSeconds(const std::string& target, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Utf8(Get(target)).find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    static std::string FieldValue(const std::string& page, const std::string& name) {
        return core::ExtractBetween(page, "name=\"" + name + "\" value=\"", "\"");
    }
    std::string Stored() { return database.Db().QueryString("SELECT group_concat(TopicID) FROM JoinUser;"); }
};

TEST_F(LiveServiceTest, PublishedTopicIsServedAndAPageFromBeforeTheShiftIsGradedForItsTopic) {
    const std::string before = Utf8(Get("/Topic-0.htm"));
    ASSERT_EQ(FieldValue(before, "TopicID"), "1");
    Write(
        "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
        "CreateDate, "
        "Active) VALUES (1, 1, 0, 0, 0, '新发布', '2030-01-01 00:00:00', 1)");
    ASSERT_TRUE(ShowsWithinTwoSeconds("/Topic-0.htm", "name=\"TopicID\" value=\"13\"")) << database.LogText();
    EXPECT_NE(Utf8(Get("/Topic-1.htm")).find("name=\"TopicIndex\" value=\"1\""), std::string::npos);
    // The form of topic 1 served as Topic-0 before the shift still stores its answers for topic 1.
    const auto posted =
        Post("/PostQuestionnaire", testsupport::Form({{"TopicID", "1"},
                                                      {"TopicIndex", "0"},
                                                      {"PageStamp", FieldValue(before, "PageStamp")},
                                                      {"QuestionID-1", "B"}}));
    EXPECT_NE(Utf8(posted).find("您的答案"), std::string::npos) << Utf8(posted);
    EXPECT_EQ(Stored(), "1");
}

TEST_F(LiveServiceTest, EditedKeyRefusesOldFormsAndGradesNewOnesDeactivatedTopicIsGone) {
    const std::string before = Utf8(Get("/Topic-0.htm"));
    Write("UPDATE Question SET Answer = 'C' WHERE QuestionID = 1");
    service->RefreshSoon();
    ASSERT_TRUE(ShowsWithinTwoSeconds("/Topic-0.htm", "name=\"TopicID\" value=\"1\""));
    std::string after;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while ((after = Utf8(Get("/Topic-0.htm")),
            FieldValue(after, "PageStamp") == FieldValue(before, "PageStamp")) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(FieldValue(after, "PageStamp"), FieldValue(before, "PageStamp"));
    auto post = [this](const std::string& page) {
        return Utf8(
            Post("/PostQuestionnaire", testsupport::Form({{"TopicID", "1"},
                                                          {"TopicIndex", "0"},
                                                          {"PageStamp", FieldValue(page, "PageStamp")},
                                                          {"QuestionID-1", "C"}})));
    };
    EXPECT_NE(post(before).find("此问卷在您作答期间已经修改"), std::string::npos);
    EXPECT_EQ(Stored(), "");
    EXPECT_NE(post(after).find("您的答案"), std::string::npos);
    EXPECT_EQ(Stored(), "1");

    Write("UPDATE Topic SET Active = 0 WHERE TopicID = 1");
    ASSERT_TRUE(ShowsWithinTwoSeconds("/Topic.htm?TopicID=1", "未找到文件"));
    EXPECT_NE(post(after).find("此问卷已停止作答"), std::string::npos);
    EXPECT_EQ(Stored(), "1");
}

TEST_F(LiveServiceTest, ScheduledTopicSaysWhenItOpensAndRefusesPostsOnceClosed) {
    ASSERT_TRUE(service->Stop());
    options.engineClock = clock.AsClock();
    const std::time_t now = clock.Now();
    auto text = [](std::time_t time) { return core::FormatDateTime(core::LocalTime(time)); };
    Write("UPDATE Topic SET StartDate = '" + text(now + 60) + "', EndDate = '" + text(now + 120) +
          "' WHERE TopicID = 1");
    StartService();
    // Not listed before its start: index 0 is the verified topic 12, which asks for a login.
    EXPECT_EQ(Get("/Topic-0.htm").Header("Location"), "Login.htm");
    EXPECT_NE(Utf8(Get("/Topic.htm?TopicID=1")).find("本问卷将于 " + text(now + 60) + " 开始"),
              std::string::npos);
    clock.Set(now + 60);
    ASSERT_TRUE(ShowsWithinTwoSeconds("/Topic-0.htm", "name=\"TopicID\" value=\"1\""));
    const std::string form = Utf8(Get("/Topic.htm?TopicID=1"));
    clock.Set(now + 120);
    const auto refused =
        Post("/PostQuestionnaire", testsupport::Form({{"TopicID", "1"},
                                                      {"TopicIndex", "0"},
                                                      {"PageStamp", FieldValue(form, "PageStamp")},
                                                      {"QuestionID-1", "B"}}));
    EXPECT_NE(Utf8(refused).find("此问卷已于 " + text(now + 120) + " 结束，您的答案没有保存"),
              std::string::npos);
    EXPECT_EQ(Stored(), "");
    ASSERT_TRUE(ShowsWithinTwoSeconds("/Topic.htm?TopicID=1", "本问卷已于 " + text(now + 120) + " 结束"));
}

TEST_F(LiveServiceTest, RequestsDuringManySwapsSeeWholePagesAndPostsMatchTheirForms) {
    std::atomic<bool> done{false};
    std::atomic<int> pages{0};
    std::atomic<int> posts{0};
    std::vector<std::thread> clients;
    // Readers of the list, of a shifting place and of a lasting TopicID, each a whole page every time.
    for (const char* target : {"/", "/Topic-0.htm", "/Topic.htm?TopicID=1"}) {
        clients.emplace_back([&, target] {
            while (!done.load()) {
                const auto page = Get(target);
                EXPECT_EQ(page.status, 200) << target;
                EXPECT_NE(page.body.find("</html>"), std::string::npos) << target;
                pages.fetch_add(1);
            }
        });
    }
    // A respondent who posts the form just served: graded, or refused because the page changed, never
    // graded against another page's key or lost to the default result page.
    clients.emplace_back([&] {
        while (!done.load()) {
            const std::string form = Utf8(Get("/Topic.htm?TopicID=1"));
            const std::string result = Utf8(
                Post("/PostQuestionnaire", testsupport::Form({{"TopicID", "1"},
                                                              {"TopicIndex", FieldValue(form, "TopicIndex")},
                                                              {"PageStamp", FieldValue(form, "PageStamp")},
                                                              {"QuestionID-1", "B"}})));
            EXPECT_TRUE(result.find("您的答案") != std::string::npos ||
                        result.find("此问卷在您作答期间已经修改") != std::string::npos)
                << result;
            posts.fetch_add(1);
        }
    });
    for (int round = 0; round < 40; ++round) {
        // The questionnaire's text is on the topic's page, so each round rebuilds that page and its stamp.
        const std::string text = "轮次" + std::to_string(round);
        Write("UPDATE Questionnaire SET Content = '" + text + "' WHERE QuestionnaireID = 1");
        if (round % 4 == 0) {
            Write(
                "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, "
                "Title, "
                "CreateDate, Active) VALUES (1, 1, 0, 1, 0, '插入', '2030-01-01 00:00:00', 1)");
        }
        service->RefreshSoon();
        if (!ShowsWithinTwoSeconds("/Topic.htm?TopicID=1", text)) {
            ADD_FAILURE() << "round " << round << " not served";
            break;  // the clients are still joined below
        }
    }
    done = true;
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_GT(pages.load(), 0);
    EXPECT_GT(posts.load(), 0);
}

}  // namespace

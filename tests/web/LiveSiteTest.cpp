// The running service follows the database: what a change rebuilds and what it leaves alone, topics
// opening and closing on a clock the test moves, readers keeping their snapshot through swaps.

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/DateText.h"
#include "tests/support/PageEngineFixture.h"

namespace {

using testsupport::PageEngineFixture;
using testsupport::PageQuestionRow;
using testsupport::PageTopicRow;

// Two questionnaires, each with one keyed question, each published as a topic. The create dates
// differ so the listing order is fixed, and the engine starts after all rows exist.
class LiveSiteTest : public PageEngineFixture {
protected:
    void SetUp() override {
        first = AddQuestionnaire("一");
        firstQuestion = AddQuestion(first, Keyed("A"));
        second = AddQuestionnaire("二");
        AddQuestion(second, Keyed("B"));
        firstTopic = AddTopic(first, Named("甲", "2013-01-01 08:00:00"));
        secondTopic = AddTopic(second, Named("乙", "2013-01-02 08:00:00"));
        StartEngine();
    }
    // Reads the topic from the engine's current snapshot by id.
    const web::TTopic& Topic(std::int64_t topicId) {
        const web::TTopic* topic = engine->FindTopic(topicId);
        EXPECT_NE(topic, nullptr) << topicId;
        return *topic;
    }
    static PageQuestionRow Keyed(const std::string& answer) {
        PageQuestionRow row;
        row.answer = answer;
        return row;
    }
    static PageTopicRow Named(const std::string& title,
                              const std::string& createDate = "2013-01-05 09:03:07") {
        PageTopicRow row;
        row.title = title;
        row.createDate = createDate;
        return row;
    }
    // Writes go straight to the database, so the engine sees them only at its next Refresh.
    void Exec(const std::string& sql) { database.Db().Connection().Execute(sql); }

    std::int64_t first = 0, second = 0, firstQuestion = 0, firstTopic = 0, secondTopic = 0;
};

TEST_F(LiveSiteTest, EachChangeRebuildsOnlyItsTopicsAndPostsRebuildNothing) {
    struct Case {
        const char* what;
        std::string sql;
        bool firstRebuilt;
        bool secondRebuilt;
    } cases[] = {
        {"a stored post", "INSERT INTO JoinUser (TopicID, UserID) VALUES (1, 0)", false, false},
        {"a new user",
         "INSERT INTO User (Username, Password, CreateDate, Permission) VALUES ('u', 'p', '2013-01-01', 0)",
         false, false},
        {"an answer key",
         "UPDATE Question SET Answer = 'C' WHERE QuestionID = " + std::to_string(firstQuestion), true, false},
        {"a part",
         "INSERT INTO QuestionPart (QuestionnaireID, Title) VALUES (" + std::to_string(second) + ", '部分')",
         false, true},
        {"a topic's note", "UPDATE Topic SET Note = '新' WHERE TopicID = " + std::to_string(firstTopic), true,
         false},
        {"a questionnaire's text",
         "UPDATE Questionnaire SET Content = '说明' WHERE QuestionnaireID = " + std::to_string(second), false,
         true},
    };
    // A rebuilt page gets new storage, so a changed data() pointer means rebuilt and the same
    // pointer means the page was kept.
    for (const Case& c : cases) {
        const std::string firstPage(Topic(firstTopic).Page.Gbk);
        const char* firstBytes = Topic(firstTopic).Page.Gbk.data();
        const char* secondBytes = Topic(secondTopic).Page.Gbk.data();
        const std::string firstStamp = Topic(firstTopic).Stamp;
        Exec(c.sql);
        const bool refreshed = engine->Refresh();
        // Refresh reports true only when some topic was rebuilt; a stored post and a new user
        // report false.
        EXPECT_EQ(refreshed, c.firstRebuilt || c.secondRebuilt) << c.what;
        EXPECT_EQ(Topic(firstTopic).Page.Gbk.data() != firstBytes, c.firstRebuilt) << c.what;
        EXPECT_EQ(Topic(secondTopic).Page.Gbk.data() != secondBytes, c.secondRebuilt) << c.what;
        EXPECT_FALSE(engine->Refresh()) << c.what << ": a second check finds nothing";
        // A new answer key leaves the page the same size, yet the stamp changes, so forms served
        // earlier no longer match.
        if (std::string(c.what) == "an answer key") {
            // The page looks the same, but a form from before is never graded by the new key.
            EXPECT_EQ(std::string(Topic(firstTopic).Page.Gbk).size(), firstPage.size());
            EXPECT_NE(Topic(firstTopic).Stamp, firstStamp);
        }
    }
}

TEST_F(LiveSiteTest, PublishedDeactivatedAndDeletedTopicsShowInTheNextSnapshotOnly) {
    const web::TSnapshotPtr before = engine->Snapshot();
    const std::int64_t added = AddTopic(first, Named("丙", "2013-01-03 08:00:00"));
    ASSERT_TRUE(engine->Refresh());
    ASSERT_EQ(engine->Topics().size(), 3u);
    // Topics are listed by create date, newest first: 2013-01-03, then 2013-01-02, while
    // 2013-01-01 goes last.
    EXPECT_EQ(engine->Topics()[0].TopicID, added);  // the newest comes first
    EXPECT_EQ(engine->Topics()[1].TopicID, secondTopic);
    EXPECT_EQ(engine->Topics()[1].Index, 1);
    // A reader holding the earlier snapshot still has its topics and their pages.
    ASSERT_EQ(before->Topics.size(), 2u);
    // The earlier snapshot still lists its two topics in the old order, second first.
    EXPECT_EQ(before->Topics[0].TopicID, secondTopic);
    EXPECT_FALSE(std::string(before->Topics[0].Page.Gbk).empty());

    Exec("UPDATE Topic SET Active = 0 WHERE TopicID = " + std::to_string(secondTopic));
    Exec("DELETE FROM Questionnaire WHERE QuestionnaireID = " + std::to_string(first));
    ASSERT_TRUE(engine->Refresh());
    EXPECT_TRUE(engine->Topics().empty());
    EXPECT_EQ(engine->FindTopic(secondTopic), nullptr);
    // Deactivating one topic and deleting the other's questionnaire leaves no topics and no pages.
    EXPECT_EQ(engine->PageCount(), 0);
}

TEST_F(LiveSiteTest, ScheduledTopicOpensAndClosesAsTheClockPasses) {
    const std::time_t now = clock.Now();
    auto text = [](std::time_t time) { return core::FormatDateTime(core::LocalTime(time)); };
    Exec("UPDATE Topic SET StartDate = '" + text(now + 60) + "', EndDate = '" + text(now + 120) +
         "' WHERE TopicID = " + std::to_string(firstTopic));
    ASSERT_TRUE(engine->Refresh());
    // At each time the topic is either listed or not, and the snapshot names its next transition.
    // At now+59 that is the opening at now+60, at now+60 and now+119 the close at now+120, and
    // after closing there is no transition, given as the largest time_t.
    struct Step {
        std::time_t at;
        bool listed;
        std::time_t next;
    } steps[] = {
        {now + 59, false, now + 60},
        {now + 60, true, now + 120},
        {now + 119, true, now + 120},
        {now + 120, false, std::numeric_limits<std::time_t>::max()},
    };
    for (const Step& step : steps) {
        clock.Set(step.at);
        engine->Refresh();
        const web::TSnapshotPtr snapshot = engine->Snapshot();
        const web::TTopic* topic = snapshot->Find(firstTopic);
        // An unlisted topic can still be found by id; its Index is below 0 and the list holds one
        // topic instead of two.
        ASSERT_NE(topic, nullptr) << step.at - now;
        EXPECT_EQ(topic->Index >= 0, step.listed) << step.at - now;
        EXPECT_EQ(snapshot->Topics.size(), step.listed ? 2u : 1u) << step.at - now;
        EXPECT_EQ(snapshot->NextTransition, step.next) << step.at - now;
    }
}

TEST_F(LiveSiteTest, ReadersKeepTheirSnapshotWhileItIsSwappedManyTimes) {
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const web::TSnapshotPtr snapshot = engine->Snapshot();
                for (const web::TTopic& topic : snapshot->Topics) {
                    // Every byte of a page in a held snapshot stays readable.
                    std::size_t sum = 0;
                    // Summing every byte walks the whole page. Index has to equal the topic's
                    // position in its own snapshot.
                    for (const char c : topic.Page.Gbk) {
                        sum += static_cast<unsigned char>(c);
                    }
                    ASSERT_GT(sum, 0u);
                    ASSERT_EQ(topic.Index, &topic - snapshot->Topics.data());
                }
                reads.fetch_add(1);
            }
        });
    }
    // Each round flips the key, so every Refresh rebuilds. Every tenth round, i = 0, 10 … 190,
    // adds a topic: 20 more on top of the 2 gives the 22 checked below.
    for (int i = 0; i < 200; ++i) {
        Exec("UPDATE Question SET Answer = '" + std::string(i % 2 ? "A" : "B") +
             "' WHERE QuestionID = " + std::to_string(firstQuestion));
        if (i % 10 == 0) {
            AddTopic(second, Named("新" + std::to_string(i)));
        }
        ASSERT_TRUE(engine->Refresh());
    }
    // The readers are stopped and joined before the final counts are read.
    done = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(engine->Topics().size(), 22u);
}

}  // namespace

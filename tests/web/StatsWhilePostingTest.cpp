// The statistics read the shared connection while the running service stores posts on it: each
// statistics transaction holds the request lock, so it never sees half a post.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "core/AsciiText.h"
#include "core/stats/GlobalStatistics.h"
#include "core/stats/QuestionStatistics.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/PageEngineFixture.h"
#include "tests/support/StatsFixture.h"
#include "tests/support/WebServiceFixture.h"
#include "web/WebService.h"

namespace {

using testsupport::MakeQuestion;

// Reads the integer between the full-width brackets that follow a label, as in the sheet text
// checked at the end. stoll throws if no digits are there.
std::int64_t Figure(const std::string& text, const std::string& label) {
    return std::stoll(core::ExtractBetween(text, label + "【", "】"));
}

TEST(StatsWhilePosting, SheetsNeverSeeHalfAPost) {
    testsupport::StatsFixture fixture;
    const auto& paths = fixture.Database().Folder().Paths();
    // The service reads its page templates from the misc database under the test key, so they are
    // stored before it starts.
    testsupport::WriteTemplateStore(
        paths.MiscDatabasePath(), testsupport::TestKey,
        testsupport::SiteTemplates(std::string(QN_SOURCE_DIR) + "/site/templates"));
    // A questionnaire worth 10 with one question answered A, so each post answering A earns full
    // marks.
    const auto questionnaire = fixture.AddQuestionnaire(10);
    auto question = MakeQuestion(1, 0, 10);
    question.answer = "A";
    const auto questionId = fixture.AddQuestion(questionnaire, question);
    const auto topic = fixture.AddTopic(questionnaire);
    web::TWebService service(fixture.Database().Db(), paths, testsupport::TestKey, fixture.Database().Log(),
                             {});
    // The log text is attached so a failed start shows its cause.
    ASSERT_TRUE(service.Start("127.0.0.1", 0)) << fixture.Database().LogText();
    const int port = service.BoundPort();

    // Every post is right, so a consistent read counts as many full marks as participations.
    constexpr int Posts = 60;
    std::atomic<int> stored{0};
    std::thread poster([&] {
        const std::string body = testsupport::Stamped(
            service.Engine(), "TopicID=" + std::to_string(topic) + "&TopicIndex=0&QuestionID-" +
                                  std::to_string(questionId) + "=A");
        for (int i = 0; i < Posts; ++i) {
            // Only posts the service accepts with status 200 are counted as stored.
            if (testsupport::HttpTestClient::Post(port, "/PostQuestionnaire", body).status == 200) {
                ++stored;
            }
        }
    });
    int reads = 0;
    core::SummarySheet sheet;
    // Reading goes on until every post is stored. The 100000 cap ends the loop if posting stalls.
    while (stored < Posts && reads < 100000) {
        core::BuildTopicSheet(fixture.Connection(), topic, sheet);
        // rows[5] holds the number of participations and rows[6] the number of full marks. Every
        // post is right, so a difference would mean the read saw part of a post.
        const std::int64_t joined = Figure(sheet.rows[5].value, "答卷人数");
        ASSERT_EQ(joined, Figure(sheet.rows[6].value, "满分人数")) << sheet.rows[6].value;
        const auto counts = core::CountTopicQuestions(fixture.Connection(), topic).counts;
        // The option counts come from a later transaction than the sheet, so they can only have
        // grown since, and must be at least joined.
        ASSERT_GE(counts[0].chosen, joined);
        ++reads;
    }
    poster.join();
    service.Stop();
    EXPECT_EQ(stored, Posts);
    // More than one read shows that the reads actually overlapped the posting.
    EXPECT_GT(reads, 1);
    core::BuildTopicSheet(fixture.Connection(), topic, sheet);
    EXPECT_EQ(sheet.rows[5].value, " 答卷人数【60】，匿名【60】人");
    EXPECT_EQ(sheet.rows[6].value, " 平均分【10】最高分【10】最低分【10】满分人数【60】");
    // Nothing was logged: no failed statement, no failed post.
    EXPECT_FALSE(std::filesystem::exists(paths.LogFolder()) && !fixture.Database().LogText().empty())
        << fixture.Database().LogText();
}

}  // namespace

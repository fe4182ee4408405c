// The desktop program's service over a real database and template store: a started service
// answers a browser on the loopback address, follows what the program itself publishes and
// deactivates while it runs, and a renewed database object gets a fresh service.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/QuestionnaireService.h"
#include "core/DemoQuestionnaire.h"
#include "core/Gbk.h"
#include "core/authoring/AttachmentStore.h"
#include "core/authoring/TopicStore.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/PageEngineFixture.h"
#include "tests/support/TestDatabase.h"

namespace {

// Polls a page until it contains text; false after two seconds.
bool ShowsWithinTwoSeconds(int port, const std::string& target, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto page = testsupport::HttpTestClient::Get(port, target);
        if (core::GbkToUtf8Lenient(page.body).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A program folder with the site's templates and the demo questionnaire, and the service the
// desktop program would make over it (not yet handed the database).
class RealService : public ::testing::Test {
protected:
    RealService() {
        testsupport::WriteTemplateStore(
            paths.MiscDatabasePath(), testsupport::TestKey,
            testsupport::SiteTemplates(std::string(QN_SOURCE_DIR) + "/site/templates"));
        core::AddDemoQuestionnaire(database.Db().Connection());
    }

    testsupport::TestDatabase database;
    const core::ProgramPaths& paths = database.Folder().Paths();
    console::TQuestionnaireService service{paths, testsupport::TestKey, database.Log()};
};

}  // namespace

TEST_F(RealService, StartsServesAndStopsOverTheSharedDatabase) {
    EXPECT_FALSE(service.Start()) << "no service before a database is handed over";
    service.Renew(database.Db());
    service.SetAddress("127.0.0.1", 0);
    ASSERT_TRUE(service.Start()) << database.LogText();
    EXPECT_TRUE(service.Active());
    EXPECT_NE(service.GuestNavigation().find("Home.gif"), std::string::npos);
    const auto page = testsupport::HttpTestClient::Get(service.BoundPort(), "/Topic-0.htm");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(core::GbkToUtf8Lenient(page.body).find("PostQuestionnaire"), std::string::npos);
    EXPECT_TRUE(service.Stop());
    EXPECT_FALSE(service.Active());
}

// The publishing window and the console's activation write through the program's own database
// object while its service runs: the web follows both without a restart.
TEST_F(RealService, FollowsWhatTheProgramPublishesAndDeactivatesWhileRunning) {
    service.Renew(database.Db());
    service.SetAddress("127.0.0.1", 0);
    ASSERT_TRUE(service.Start()) << database.LogText();
    const int port = service.BoundPort();

    core::authoring::TAttachmentStore attachments(database.Db().Connection(), paths.WebFolder());
    core::authoring::TTopicRecord topic;
    topic.questionnaireId = 1;
    topic.title = "课堂小测";
    const std::int64_t topicId = core::authoring::TTopicStore(database.Db().Connection(), attachments)
                                     .Publish(topic, "2030-01-01 00:00:00");
    service.ContentChanged();  // as the console does when the publishing window saved
    const std::string address = "/Topic.htm?TopicID=" + std::to_string(topicId);
    const std::string field = "name=\"TopicID\" value=\"" + std::to_string(topicId) + "\"";
    EXPECT_TRUE(ShowsWithinTwoSeconds(port, address, field)) << database.LogText();
    EXPECT_TRUE(ShowsWithinTwoSeconds(port, "/topics.htm", "课堂小测"));

    ASSERT_TRUE(service.SetTopicActive(topicId, 0));
    EXPECT_TRUE(ShowsWithinTwoSeconds(port, address, "未找到文件"));
    // The list comes from the same snapshot as the page that said so.
    const auto list = testsupport::HttpTestClient::Get(port, "/topics.htm");
    EXPECT_EQ(core::GbkToUtf8Lenient(list.body).find("课堂小测"), std::string::npos);
    EXPECT_TRUE(service.Stop());
}

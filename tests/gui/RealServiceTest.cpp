// The desktop program's service over a real database and template store: a started service
// answers a browser on the loopback address, and a renewed database object gets a fresh service.

#include <gtest/gtest.h>

#include "console/QuestionnaireService.h"
#include "core/DemoQuestionnaire.h"
#include "core/Gbk.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/PageEngineFixture.h"
#include "tests/support/TestDatabase.h"

TEST(RealService, StartsServesAndStopsOverTheSharedDatabase) {
    testsupport::TestDatabase database;
    const auto& paths = database.Folder().Paths();
    testsupport::WriteTemplateStore(
        paths.MiscDatabasePath(), testsupport::TestKey,
        testsupport::SiteTemplates(std::string(QN_SOURCE_DIR) + "/site/templates"));
    core::AddDemoQuestionnaire(database.Db().Connection());
    console::TQuestionnaireService service(paths, testsupport::TestKey, database.Log());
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

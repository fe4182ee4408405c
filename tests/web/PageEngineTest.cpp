// The page engine's templates, cache build and service start/stop.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/Gbk.h"
#include "tests/support/PageEngineFixture.h"
#include "web/BuildProgress.h"
#include "web/Questionnaire.h"

namespace {

using testsupport::PageEngineFixture;
using testsupport::PageQuestionRow;
using testsupport::PageTopicRow;
using web::TQuestionnaire;

// Keeps the range given to Show, counts the Step calls, and tracks whether the bar is still
// showing.
class RecordingProgress : public web::IBuildProgress {
public:
    void Show(int minimum, int maximum) override {
        shownMinimum = minimum;
        shownMaximum = maximum;
        visible = true;
    }
    void Step() override { ++steps; }
    void Hide() override { visible = false; }

    int shownMinimum = -1;
    int shownMaximum = -1;
    int steps = 0;
    bool visible = false;
};

class PageEngineTest : public PageEngineFixture {
protected:
    // Ids of the two questionnaires, and of the bad questionnaire's last question, which the
    // question test makes fail.
    struct GoodAndBad {
        std::int64_t good = 0;
        std::int64_t bad = 0;
        std::int64_t lastBadQuestion = 0;
    };
    // Ten topics of a good questionnaire, then one older topic of a questionnaire the test breaks.
    GoodAndBad AddGoodTopicsAndABadOne(int goodQuestions, int badQuestions) {
        GoodAndBad made;
        made.good = AddQuestionnaire("好问卷");
        for (int i = 0; i < goodQuestions; ++i) {
            AddQuestion(made.good, PageQuestionRow{});
        }
        // Ten topics fill exactly one page of the list, as the page count cases show for 10
        // topics.
        for (int i = 0; i < 10; ++i) {
            AddTopic(made.good, PageTopicRow{});
        }
        made.bad = AddQuestionnaire("坏问卷");
        for (int i = 0; i < badQuestions; ++i) {
            made.lastBadQuestion = AddQuestion(made.bad, PageQuestionRow{});
        }
        // The bad topic is older than the ten good ones, so in newest-first order the build
        // reaches it last, after every good topic is built.
        PageTopicRow oldest;
        oldest.createDate = "2012-01-01 00:00:00";
        AddTopic(made.bad, oldest);
        return made;
    }

    // Puts a view in the table's place that reads as the table, except that its Score fails (abs of
    // the smallest integer overflows) on the rows matching condition. A simple view keeps the
    // table's indexes, so rows before the failing one are still read one by one.
    void FailScoreWhere(const std::string& table, const std::string& columnsBefore,
                        const std::string& condition, const std::string& columnsAfter) {
        // After the rename the view takes the table's name, so the engine's queries read the view
        // and need no change.
        auto& connection = database.Db().Connection();
        connection.Execute("ALTER TABLE " + table + " RENAME TO " + table + "Rows");
        // columnsBefore and columnsAfter must name the table's other columns in their order, so
        // that Score keeps its place; columnsAfter begins with its own comma.
        connection.Execute("CREATE VIEW " + table + " AS SELECT " + columnsBefore + ", CASE WHEN " +
                           condition + " THEN abs(-9223372036854775807 - 1) ELSE Score END AS Score" +
                           columnsAfter + " FROM " + table + "Rows");
    }

    // Each topic gets the default active row under one new questionnaire, with titles numbered
    // from 0.
    void AddActiveTopics(int count) {
        const auto questionnaire = AddQuestionnaire("问卷");
        for (int i = 0; i < count; ++i) {
            PageTopicRow topic;
            topic.title = "话题" + std::to_string(i);
            AddTopic(questionnaire, topic);
        }
    }
};

TEST_F(PageEngineTest, StartLoadsTemplatesBindsOneAddressAndActivates) {
    engine->SetIP("127.0.0.1");
    engine->SetPort(8089);
    StartEngine();

    EXPECT_TRUE(server.active);
    EXPECT_EQ(server.boundIp, "127.0.0.1");
    EXPECT_EQ(server.boundPort, 8089);
    // Only the set IP and port are bound, in one binding.
    EXPECT_EQ(server.bindings, 1);
    // Templates refer to their pictures as "./x.gif"; served from the root they need the folder.
    EXPECT_EQ(engine->Template("About.htm"), "<img src=\"./Template/Default/About.gif\">#版本#");
    // The cached About page holds the same text as the loaded template.
    EXPECT_EQ(engine->AboutPage().Utf8, engine->Template("About.htm"));
}

TEST_F(PageEngineTest, StartWhileActiveStopsFirstAndRebuildsTheCache) {
    AddActiveTopics(2);
    StartEngine();
    ASSERT_EQ(engine->Topics().size(), 2u);
    // The change is made after the first build, so only a new Start can drop the topics from the
    // cache.
    database.Db().Connection().Execute("UPDATE Topic SET Active = 0");

    ASSERT_TRUE(engine->Start());

    // A Start while active deactivates once before it activates again, and the cache is built anew
    // from the database.
    EXPECT_EQ(server.deactivations, 1);
    EXPECT_TRUE(server.active);
    EXPECT_TRUE(engine->Topics().empty());
    EXPECT_EQ(engine->PageCount(), 0);
}

TEST_F(PageEngineTest, FailedActivationGivesFalseLogsAndLeavesTheServerInactive) {
    server.failActivation = true;
    // A valid template store is written so that activation is the only step that fails.
    testsupport::WriteTemplateStore(database.Folder().Paths().MiscDatabasePath(), testsupport::TestKey,
                                    testsupport::PageTestTemplates());

    EXPECT_FALSE(engine->Start());

    EXPECT_FALSE(server.active);
    // The server's error text ends up in the log.
    EXPECT_NE(database.LogText().find("Address already in use"), std::string::npos);
}

TEST_F(PageEngineTest, StopDeactivatesTheServerAndKeepsTheCache) {
    AddActiveTopics(1);
    StartEngine();

    // Stop only deactivates the server; the topic cache stays until the next build.
    EXPECT_TRUE(engine->Stop());

    EXPECT_FALSE(server.active);
    EXPECT_EQ(engine->Topics().size(), 1u);
}

TEST_F(PageEngineTest, MissingTemplateStoreGivesEmptyTemplatesAndTheServiceStillStarts) {
    AddActiveTopics(1);
    const std::string storePath = database.Folder().Paths().MiscDatabasePath();

    ASSERT_TRUE(engine->Start());

    for (const char* name : web::TemplateFileNames) {
        EXPECT_EQ(engine->Template(name), "") << name;
    }
    EXPECT_TRUE(server.active);
    EXPECT_EQ(engine->Topics().size(), 1u);
    // The program never creates the store it reads.
    EXPECT_FALSE(std::filesystem::exists(storePath));
    // The log line names the store's file.
    EXPECT_NE(database.LogText().find("Misc.db"), std::string::npos);
}

TEST_F(PageEngineTest, StoreWithAnotherKeyGivesEmptyTemplatesAndALogLine) {
    // The store is readable only with another key, so the engine's key cannot open it.
    testsupport::WriteTemplateStore(database.Folder().Paths().MiscDatabasePath(), "another-key",
                                    testsupport::PageTestTemplates());

    ASSERT_TRUE(engine->Start());

    EXPECT_EQ(engine->Template("Topic.htm"), "");
    EXPECT_FALSE(database.LogText().empty());
}

TEST_F(PageEngineTest, PageCountFollowsTheNumberOfActiveTopics) {
    // Pages are topics divided by ten, rounded up: 25 topics give 3 pages, 11 give 2, and 0 give
    // none.
    const struct {
        int topics;
        int pages;
    } cases[] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {20, 2}, {25, 3}};
    for (const auto& c : cases) {
        // Each case empties the Topic table first, and StartEngine builds the cache again from
        // what is left.
        database.Db().Connection().Execute("DELETE FROM Topic");
        AddActiveTopics(c.topics);
        StartEngine();
        EXPECT_EQ(engine->PageCount(), c.pages) << c.topics << " topics";
        EXPECT_EQ(static_cast<int>(engine->Topics().size()), c.topics);
    }
}

TEST_F(PageEngineTest, CacheHoldsActiveTopicsNewestFirstWithTheirFields) {
    // The questionnaire's CRLF line breaks become <br> in the cached Content and Evaluation.
    const auto graded = AddQuestionnaire("有分问卷", 12.5, "第一行\r\n第二行", "标准\r\n说明");
    const auto ungraded = AddQuestionnaire("无分问卷", std::nullopt);
    PageTopicRow older;
    older.title = "旧\"话题\"";
    older.createDate = "2013-01-01 10:00:00";
    older.topicType = 2;
    older.canRepost = 1;
    older.note = "说明\r\n两行";
    const auto olderId = AddTopic(graded, older);
    PageTopicRow newer;
    newer.createDate = "2013-02-01 10:00:00";
    // Type 7 is outside the known codes and is read as 0, so this topic is not verified.
    newer.topicType = 7;
    const auto newerId = AddTopic(ungraded, newer);
    // Newest of the three, but inactive, so it is left out of the cache.
    PageTopicRow inactive;
    inactive.active = 0;
    inactive.createDate = "2014-01-01 10:00:00";
    AddTopic(graded, inactive);

    StartEngine();

    const auto& topics = engine->Topics();
    ASSERT_EQ(topics.size(), 2u);
    // Topics are ordered by CreateDate, newest first, and Index is each topic's place in that
    // order.
    EXPECT_EQ(topics[0].TopicID, newerId);
    EXPECT_EQ(topics[0].Index, 0);
    EXPECT_EQ(topics[0].TopicType, 0);
    EXPECT_FALSE(topics[0].Verified);
    EXPECT_EQ(topics[0].Score, "0");  // NULL score: not graded
    EXPECT_EQ(topics[1].TopicID, olderId);
    EXPECT_EQ(topics[1].Index, 1);
    EXPECT_EQ(topics[1].QuestionnaireTitle, "有分问卷");
    // Double quotes are escaped with a backslash so the title can sit in a script string.
    EXPECT_EQ(topics[1].TopicTitleScript, "旧\\\"话题\\\"");
    EXPECT_EQ(topics[1].NoteScript, "说明<br>两行");
    EXPECT_EQ(topics[1].TopicType, 2);
    EXPECT_TRUE(topics[1].Verified);
    EXPECT_EQ(topics[1].Score, "12.5");
    EXPECT_EQ(topics[1].Content, "第一行<br>第二行");
    EXPECT_EQ(topics[1].Evaluation, "标准<br>说明");
    EXPECT_EQ(topics[1].CanRepost, "1");
    EXPECT_EQ(topics[1].MarkByHand, "0");
    EXPECT_EQ(topics[1].CreateDate, "2013-01-01 10:00:00");
}

TEST_F(PageEngineTest, CachedQuestionnairePagesAreKeptAsGbkOnly) {
    const auto questionnaire = AddQuestionnaire("中文问卷");
    AddQuestion(questionnaire, PageQuestionRow{});
    AddTopic(questionnaire);

    StartEngine();

    const auto& page = engine->Topics().at(0).Page;
    // Only the GBK bytes of a questionnaire page are kept; the UTF-8 form stays empty.
    EXPECT_TRUE(page.Utf8.empty());
    EXPECT_NE(core::GbkToUtf8(page.Gbk).find("<title>中文问卷</title>"), std::string::npos);
    EXPECT_EQ(core::Utf8ToGbk("#顶部导航#"), TQuestionnaire::NavigationPlaceholderGbk());
    EXPECT_EQ(core::Utf8ToGbk("#版本#"), TQuestionnaire::VersionPlaceholderGbk());
}

TEST_F(PageEngineTest, ProgressRunsFromZeroToRowsPlusOneAndIsHiddenAfterwards) {
    AddActiveTopics(3);
    RecordingProgress progress;
    engine->SetProgress(&progress);

    StartEngine();

    EXPECT_EQ(progress.shownMinimum, 0);
    // With 3 topics the bar runs from 0 to 3 + 1 = 4, and Step is called five times.
    EXPECT_EQ(progress.shownMaximum, 4);
    EXPECT_EQ(progress.steps, 5);
    EXPECT_FALSE(progress.visible);
}

TEST_F(PageEngineTest, FailedBuildKeepsTheTopicsBuiltBeforeAndCountsPagesFromThem) {
    const GoodAndBad made = AddGoodTopicsAndABadOne(1, 1);
    // Reading the score of the last topic's questionnaire fails; the topics before it are built by
    // then.
    FailScoreWhere("Questionnaire", "QuestionnaireID, CategoryID, Title, Content, Evaluation",
                   "QuestionnaireID = " + std::to_string(made.bad), ", CreateDate");
    auto& connection = database.Db().Connection();

    StartEngine();

    // The ten good topics, read before the bad one, are kept and fill one page; the service still
    // starts.
    EXPECT_EQ(engine->Topics().size(), 10u);
    EXPECT_EQ(engine->PageCount(), 1);
    EXPECT_TRUE(server.active);
    // The failed read leaves no transaction open on the connection.
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_NE(database.LogText().find("overflow"), std::string::npos);
}

// Pages are built on a second thread while the rows are read: a question row that cannot be read
// stops the build there, and the pages of the questionnaires read before it are still served.
TEST_F(PageEngineTest, QuestionRowThatCannotBeReadKeepsThePagesReadBeforeIt) {
    // Three questions on each good topic; the bad questionnaire has two, and only the second one
    // fails.
    const GoodAndBad made = AddGoodTopicsAndABadOne(3, 2);
    // The bad questionnaire's first row hands the good questionnaire on, its second fails.
    FailScoreWhere("Question",
                   "QuestionID, QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
                   "Title, Intro, Content, Answer, MNo, SNo",
                   "QuestionID = " + std::to_string(made.lastBadQuestion), ", SubScore");
    auto& connection = database.Db().Connection();

    StartEngine();

    // Every cached topic is a good one, with all three questions and a page that holds their
    // fields.
    ASSERT_EQ(engine->Topics().size(), 10u);
    for (const auto& topic : engine->Topics()) {
        EXPECT_EQ(topic.QuestionnaireID, made.good);
        EXPECT_EQ(topic.Questions.size(), 3u);
        EXPECT_NE(topic.Page.Gbk.find("QuestionID-"), std::string_view::npos);
    }
    EXPECT_TRUE(server.active);
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_NE(database.LogText().find("overflow"), std::string::npos);
}

TEST_F(PageEngineTest, TopicTypeCodes) {
    const struct {
        std::int64_t value;
        int topicCode;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TQuestionnaire::TopicTypeCode(c.value), c.topicCode) << c.value;
    }
}

TEST_F(PageEngineTest, IsVerifiedTopicReadsTheTopicType) {
    const auto questionnaire = AddQuestionnaire("问卷");
    PageTopicRow verified;
    verified.topicType = 2;
    const auto verifiedId = AddTopic(questionnaire, verified);
    const auto anonymousId = AddTopic(questionnaire);

    // The id comes as text: empty text, an unknown id, or text that is not a number all give
    // false.
    EXPECT_TRUE(engine->IsVerifiedTopic(std::to_string(verifiedId)));
    EXPECT_FALSE(engine->IsVerifiedTopic(std::to_string(anonymousId)));
    EXPECT_FALSE(engine->IsVerifiedTopic(""));
    EXPECT_FALSE(engine->IsVerifiedTopic("999"));
    EXPECT_FALSE(engine->IsVerifiedTopic("1 OR 1=1"));
}

TEST_F(PageEngineTest, SetTopicActiveChangesTheDatabaseButNotTheCache) {
    const auto questionnaire = AddQuestionnaire("问卷");
    const auto topicId = AddTopic(questionnaire);
    StartEngine();

    // The Active flag is written to the database, but the cache keeps the topic until the next
    // build.
    EXPECT_TRUE(engine->SetTopicActive(topicId, 0));

    EXPECT_EQ(database.Db().QueryInt("SELECT Active FROM Topic WHERE TopicID = ?", {topicId}), 0);
    EXPECT_EQ(engine->Topics().size(), 1u);
}

TEST_F(PageEngineTest, FillTemplateReplacesPairByPairInListOrder) {
    // Each pair replaces every match before the next pair runs, so values are open to later pairs.
    EXPECT_EQ(TQuestionnaire::FillTemplate("#a# #b# #a#", {{"#a#", "1"}, {"#b#", "2"}}), "1 2 1");
    // A value that holds a later placeholder is filled by the later pair.
    EXPECT_EQ(TQuestionnaire::FillTemplate("#a#", {{"#a#", "#b#"}, {"#b#", "x"}}), "x");
    // With no pairs the text comes back unchanged.
    EXPECT_EQ(TQuestionnaire::FillTemplate("无#a#", {}), "无#a#");
}

TEST_F(PageEngineTest, TemplateUrlAndNavigationFragments) {
    engine->SetDefaultTemplate();
    EXPECT_EQ(engine->TemplateUrl("Home.gif"), "./Template/Default/Home.gif");
    // The template folder sits under the home folder, in Web/Template/Default.
    EXPECT_EQ(engine->TemplateFolder(), database.Folder().Folder() + "Web/Template/Default/");
    EXPECT_EQ(engine->GuestNavigation(),
              "<a href=\"/\"><img src=\"./Template/Default/Home.gif\" alt=\"首页\" Border=\"0\"></a><a "
              "href=\"Help.htm\"><img src=\"./Template/Default/Help.gif\" alt=\"帮助\" Border=\"0\"></a><a "
              "href=\"About.htm\"><img src=\"./Template/Default/About.gif\" alt=\"关于\" Border=\"0\"></a>");
    // The navigation for a logged-in user uses the "-Share" forms of the Help and About pictures.
    EXPECT_NE(engine->UserNavigation().find("./Template/Default/Help-Share.gif"), std::string::npos);
    EXPECT_NE(engine->UserNavigation().find("./Template/Default/About-Share.gif"), std::string::npos);
}

TEST_F(PageEngineTest, ClearHomePageSwitchesTheHomePageOff) {
    engine->ClearHomePage();
    // With no home page the mode is off and the index is -1.
    EXPECT_FALSE(engine->HomePageMode());
    EXPECT_EQ(engine->HomePageIndex(), -1);
}

TEST_F(PageEngineTest, WrapPreviewFramesTheBodyInAGb2312Page) {
    const std::string page = TQuestionnaire::WrapPreview("<b>题</b>");
    // rfind with position 0 checks that the page starts with the html and meta lines.
    EXPECT_EQ(page.rfind("<html><head><meta http-equiv=\"Content-Language\" content=\"zh-cn\">", 0), 0u);
    EXPECT_NE(page.find("charset=gb2312"), std::string::npos);
    EXPECT_NE(page.find("<body topmargin=5><b>题</b></body></html>"), std::string::npos);
}

TEST_F(PageEngineTest, SiteTemplatesCarryThePlaceholdersTheirPagesUse) {
    // Loads the site's real templates from the source tree, not the test ones.
    StartEngine(testsupport::SiteTemplates(QN_SOURCE_DIR "/site/templates"));

    const struct {
        const char* file;
        std::vector<const char*> needed;
    } cases[] = {
        {"Topics.htm", {"#标题#", "#上线问卷#", "#顶部导航#", "#版本#"}},
        {"Topic.htm",
         {"#标题#", "#内容#", "#表单验证#", "#顶部导航#", "#版本#", "action=\"PostQuestionnaire\"",
          "method=\"POST\"", "function validate_checkbox(name, message)",
          "function validate_text(name, message)", "function check()", "charset=gb2312",
          "name=\"viewport\""}},
        {"Result.htm", {"#标题#", "#子标题#", "#内容#", "#顶部导航#", "#版本#"}},
        {"About.htm", {"#顶部导航#", "#版本#"}},
        {"Help.htm", {"#顶部导航#", "#版本#", "./Template/Default/Required1.gif"}},
        {"Login.htm", {"#顶部导航#", "name=\"Password\""}},
    };
    // Every template listed must hold each of its markers.
    for (const auto& c : cases) {
        const std::string& text = engine->Template(c.file);
        for (const char* needed : c.needed) {
            EXPECT_NE(text.find(needed), std::string::npos) << c.file << " lacks " << needed;
        }
        // Nothing from the internet: the pages work on a network without one.
        EXPECT_EQ(text.find("http://"), std::string::npos) << c.file;
        EXPECT_EQ(text.find("https://"), std::string::npos) << c.file;
    }
    // Every template name must load, not only the ones in the cases above.
    for (const char* name : web::TemplateFileNames) {
        EXPECT_FALSE(engine->Template(name).empty()) << name;
        // Screen readers pick the voice by the language of the page.
        EXPECT_NE(engine->Template(name).find("<html lang=\"zh-CN\">"), std::string::npos) << name;
    }
    // "#内容#" must sit inside the form, so the fields are posted.
    const std::string& topic = engine->Template("Topic.htm");
    // A missing tag gives npos, the largest value, so a missing "<form" or "#内容#" also fails these
    // checks.
    EXPECT_LT(topic.find("<form"), topic.find("#内容#"));
    EXPECT_LT(topic.find("#内容#"), topic.find("</form>"));
}

}  // namespace

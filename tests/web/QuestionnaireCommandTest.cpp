// Tests of --export-questionnaire, --import-questionnaire and --publish of the headless program.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/server/PublishCommand.h"
#include "app/server/QuestionnaireFileCommand.h"
#include "app/server/ServerOptions.h"
#include "core/DemoQuestionnaire.h"
#include "tests/support/TestDatabase.h"

namespace {

// Fixture over a test database seeded with the demo questionnaire, which the tests address as
// questionnaire 1; Run feeds a command line through the same option parser the program uses.
class QuestionnaireCommandTest : public ::testing::Test {
protected:
    // Seeding here means every test starts with one questionnaire, so successive imports get ids
    // 2, 3 and 4, as the queries below assume.
    QuestionnaireCommandTest() { core::AddDemoQuestionnaire(m_database.Db().Connection()); }

    // Runs the command line and returns its exit status; what it printed goes to m_out and m_err.
    int Run(std::vector<std::string> arguments) {
        // Prepending --home points every command at this test's folder, so a test passes only the
        // command under test.
        arguments.insert(arguments.begin(), {"--home", m_database.Folder().Folder()});
        const app::ServerOptions options = app::ParseServerOptions(arguments);
        // Capturing starts only after parsing, so an invalid_argument thrown by ParseServerOptions
        // reaches the test uncaptured.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // A nonzero publish field, the id given to --publish, selects RunPublish; every other
        // command here goes to RunQuestionnaireFileCommand.
        const int status = options.publish ? app::RunPublish(options, testsupport::TestKey)
                                           : app::RunQuestionnaireFileCommand(options, testsupport::TestKey);
        // Reading both captures back ends them, so the next Run can start new ones.
        m_out = testing::internal::GetCapturedStdout();
        m_err = testing::internal::GetCapturedStderr();
        return status;
    }

    // The full path handed to the commands; the folder's ReadFile, WriteFile and Exists take the
    // bare name instead.
    std::string Path(const std::string& name) const { return m_database.Folder().Folder() + name; }
    core::TSqliteConnection& Connection() { return m_database.Db().Connection(); }

    testsupport::TestDatabase m_database;
    std::string m_out;
    std::string m_err;
};

// Round trip on the seeded demo: export writes a JSON file that declares format 1, importing that
// file creates questionnaire 2 and prints its id on its own line, and publishing questionnaire 2
// prints the new topic's id.
TEST_F(QuestionnaireCommandTest, ExportImportAndPublish) {
    ASSERT_EQ(Run({"--export-questionnaire", "1", "--output", Path("demo.json")}), 0) << m_err;
    EXPECT_NE(m_database.Folder().ReadFile("demo.json").find("\"format\": 1"), std::string::npos);

    ASSERT_EQ(Run({"--import-questionnaire", Path("demo.json")}), 0) << m_err;
    EXPECT_EQ(m_out, "2\n");
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Question WHERE QuestionnaireID = 2;"), 4);

    ASSERT_EQ(Run({"--publish", "2", "--title", "副本", "--verified", "--can-repost"}), 0) << m_err;
    // Drops the newline after the printed topic id so stoll sees only digits.
    const std::string topicId = m_out.substr(0, m_out.size() - 1);
    // The concatenated columns read as the title, TopicTypeID 2, CanRepost 1, Active 1 and
    // QuestionnaireID 2, checked in one comparison.
    EXPECT_EQ(Connection().GetTableString(
                  "SELECT Title || TopicTypeID || CanRepost || Active || QuestionnaireID FROM "
                  "Topic WHERE TopicID = ?;",
                  {std::stoll(topicId)}),
              "副本2112");
}

// Status 2 marks a subject that does not exist, such as an unknown id or a missing file; status 1
// marks content the import refuses.
TEST_F(QuestionnaireCommandTest, BadInputAndRefusedFiles) {
    EXPECT_EQ(Run({"--export-questionnaire", "9", "--output", Path("x.json")}), 2);
    EXPECT_NE(m_err.find("no questionnaire has the id 9"), std::string::npos) << m_err;
    // A failed export must leave no output file behind.
    EXPECT_FALSE(m_database.Folder().Exists("x.json"));
    EXPECT_EQ(Run({"--import-questionnaire", Path("missing.json")}), 2);
    EXPECT_EQ(Run({"--publish", "9"}), 2);

    // The question has no options, so its answer "A" names none; the error locates the field by
    // its JSON path.
    m_database.Folder().WriteFile(
        "bad.json", R"({"format":1,"title":"t","questions":[{"type":1,"title":"q","answer":"A"}]})");
    EXPECT_EQ(Run({"--import-questionnaire", Path("bad.json")}), 1);
    EXPECT_NE(m_err.find("questions[0].answer: \"A\" is not the letter of an option"), std::string::npos)
        << m_err;
    // Only the seeded questionnaire remains: a refused import stores nothing.
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Questionnaire;"), 1);
}

TEST_F(QuestionnaireCommandTest, GiftAndAikenInAndOut) {
    ASSERT_EQ(Run({"--export-questionnaire", "1", "--output", Path("demo.gift")}), 0) << m_err;
    ASSERT_EQ(Run({"--import-questionnaire", Path("demo.gift")}), 0) << m_err;
    // A GIFT round trip keeps the questionnaire's title.
    EXPECT_EQ(Connection().GetTableString("SELECT Title FROM Questionnaire WHERE QuestionnaireID = 2;"),
              Connection().GetTableString("SELECT Title FROM Questionnaire WHERE QuestionnaireID = 1;"));

    m_database.Folder().WriteFile("期末.gift", "一？{=a ~b}\n\n配对。{=猫 -> 喵 =狗 -> 汪}\n");
    ASSERT_EQ(Run({"--import-questionnaire", Path("期末.gift")}), 0) << m_err;
    EXPECT_NE(m_err.find("第 3 行"), std::string::npos) << m_err;
    EXPECT_EQ(Connection().GetTableString("SELECT Title FROM Questionnaire WHERE QuestionnaireID = 3;"),
              "期末");
    // With --strict the same report refuses the import with status 1, and the count shows nothing
    // was added.
    EXPECT_EQ(Run({"--import-questionnaire", Path("期末.gift"), "--strict"}), 1);
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Questionnaire;"), 3);

    // An Aiken file: question, lettered options and an ANSWER line; --title replaces the title
    // taken from the file name.
    m_database.Folder().WriteFile("a.txt", "一？\nA. 甲\nB. 乙\nANSWER: B\n");
    ASSERT_EQ(Run({"--import-questionnaire", Path("a.txt"), "--title", "小测"}), 0) << m_err;
    EXPECT_EQ(
        Connection().GetTableString("SELECT n.Title || q.Answer FROM Questionnaire n JOIN Question q USING "
                                    "(QuestionnaireID) WHERE QuestionnaireID = 4;"),
        "小测B");

    // ".txt" is Aiken on export, with a line for each question it cannot hold; on import the content
    // decides, so a GIFT file named ".txt" (as other systems name their exports) is read as GIFT.
    ASSERT_EQ(Run({"--export-questionnaire", "3", "--output", Path("out.txt")}), 0) << m_err;
    // The single choice imported from GIFT comes out with its options lettered A and B, its answer
    // line, and a blank line after it.
    EXPECT_EQ(m_database.Folder().ReadFile("out.txt"), "一？\nA. a\nB. b\nANSWER: A\n\n");
    ASSERT_EQ(Run({"--export-questionnaire", "1", "--output", Path("demo.txt")}), 0) << m_err;
    // The demo holds questions Aiken cannot express; the export still succeeds and names what it
    // left out on stderr.
    EXPECT_NE(m_err.find("Aiken 只有单选题，未导出"), std::string::npos) << m_err;
    // The ::Q1:: name marks GIFT content, so the ".txt" name does not make it Aiken.
    m_database.Folder().WriteFile("moodle.txt", "::Q1:: 一？{=a ~b}\n");
    ASSERT_EQ(Run({"--import-questionnaire", Path("moodle.txt")}), 0) << m_err;
    m_database.Folder().WriteFile("bad.gift", "一？{=a ~b}\n\n二？{=a ~}\n");
    EXPECT_EQ(Run({"--import-questionnaire", Path("bad.gift")}), 1);
    EXPECT_NE(m_err.find("bad.gift: 第 3 行：选项不能为空"), std::string::npos) << m_err;
}

TEST_F(QuestionnaireCommandTest, AFailedPublishSaysSoAndStoresNothing) {
    Connection().ExecuteScript(
        "CREATE TRIGGER NoTopics BEFORE INSERT ON Topic BEGIN SELECT RAISE(ABORT, 'no'); END;");
    const std::int64_t before = Connection().GetTableInt("SELECT count(*) FROM Topic;");
    EXPECT_EQ(Run({"--publish", "1"}), 1);
    EXPECT_NE(m_err.find("问卷上线失败"), std::string::npos) << m_err;
    EXPECT_EQ(m_out, "");
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Topic;"), before);
}

// Parser only, no database. Refused: export without --output, an id that is not a number or is
// zero, --title, --verified or --strict alone, --title on export, and two commands together.
TEST(QuestionnaireCommandOptions, RefusesMixedCommands) {
    const std::vector<std::vector<std::string>> bad = {
        {"--export-questionnaire", "1"},
        {"--export-questionnaire", "x", "--output", "f"},
        {"--export-questionnaire", "0", "--output", "f"},
        {"--title", "t"},
        {"--verified"},
        {"--strict"},
        {"--export-questionnaire", "1", "--output", "f", "--title", "t"},
        {"--publish", "1", "--import-questionnaire", "f"},
        {"--import-questionnaire", "f", "--demo"},
    };
    for (const auto& arguments : bad) {
        EXPECT_THROW(app::ParseServerOptions(arguments), std::invalid_argument) << arguments.front();
    }
    const auto publish = app::ParseServerOptions({"--publish", "3", "--title", "T", "--can-repost"});
    EXPECT_EQ(publish.publish, 3);
    EXPECT_EQ(publish.title, "T");
    EXPECT_TRUE(publish.publishCanRepost);
    // --verified is false unless given.
    EXPECT_FALSE(publish.publishVerified);
}

}  // namespace

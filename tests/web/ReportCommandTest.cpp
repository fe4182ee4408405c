// Tests of questionnaire-server --report: the reports of a small topic, and bad input.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/server/ReportCommand.h"
#include "core/InstanceLock.h"
#include "core/ServiceAddressFile.h"
#include "core/sheet/WorkbookFile.h"
#include "core/stats/ReportCatalogue.h"
#include "tests/support/StatsFixture.h"

namespace {

using testsupport::MakeQuestion;
using testsupport::StatsQuestion;
using testsupport::StatsSubmission;

// Fixture: a questionnaire worth 100 with a single choice worth 60 and a multiple choice worth 30,
// one topic, one registered user, and three submissions, one by that user and two anonymous (user
// 0).
class ReportCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto questionnaire = m_fixture.AddQuestionnaire(100);
        StatsQuestion single = MakeQuestion(1, 0, 60);
        single.answer = "B";
        // Markup in the title; the questions sheet shows it without the tags.
        single.title = "第一<b>题</b>";
        m_fixture.AddQuestion(questionnaire, single);
        StatsQuestion multiple = MakeQuestion(2, 0, 30, "10");
        multiple.sno = 2;
        // A multiple choice's answer lists its letters separated by backticks.
        multiple.answer = "A`C";
        m_fixture.AddQuestion(questionnaire, multiple);
        m_topic = m_fixture.AddTopic(questionnaire, "期末");
        m_user = m_fixture.AddUser("zhang", "男", "", "张三");
        // Submission answers separate questions with backticks and a multiple choice's letters
        // with commas; question scores follow the same backtick order, so "B`A,C" answers B to
        // question 1 and A and C to question 2.
        const struct {
            std::int64_t user;
            double score;
            const char* answer;
            const char* questionScores;
        } submissions[] = {
            {m_user, 80, "B`A", "60`20"}, {0, 90.5, "B`A,C", "60`30.5"}, {0, 100, "C`A,C", "0`30"}};
        for (const auto& row : submissions) {
            StatsSubmission submission;
            submission.score = row.score;
            submission.answer = row.answer;
            submission.questionScore = row.questionScores;
            m_fixture.AddSubmission(m_topic, row.user, submission);
        }
    }

    // Clears both streams so each run's checks see only that run's output.
    int Run(std::vector<std::string> arguments) {
        m_out.str("");
        m_err.str("");
        app::ServerOptions options = app::ParseServerOptions(arguments);
        // The report command writes to the streams it is given, so no capture is needed here.
        return app::RunReportCommand(options, Paths(), testsupport::TestKey, m_out, m_err);
    }

    const core::ProgramPaths& Paths() { return m_fixture.Database().Folder().Paths(); }
    std::string File(const std::string& name) { return m_fixture.Database().Folder().Folder() + name; }

    testsupport::StatsFixture m_fixture;
    std::int64_t m_topic = 0;
    std::int64_t m_user = 0;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(ReportCommandTest, TopicSheetAsCsvWithByteOrderMark) {
    ASSERT_EQ(Run({"--report", "topic", "--topic", std::to_string(m_topic), "--output", File("topic.csv")}),
              0)
        << m_err.str();
    const std::string csv = m_fixture.Database().Folder().ReadFile("topic.csv");
    // CSV output starts with the UTF-8 byte order mark and ends its lines with CRLF.
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(
        csv.find("\r\n问卷分值,卷面总分【100】，单选题【60】分，多选题【30】分，特殊单选题【10】分\r\n"),
        std::string::npos);
    EXPECT_NE(csv.find("\r\n答卷情况,平均分【90.17】最高分【100】最低分【80】满分人数【1】\r\n"),
              std::string::npos);
    // Standard output reports how many rows were written.
    EXPECT_NE(m_out.str().find("7 rows"), std::string::npos);
}

TEST_F(ReportCommandTest, QuestionsAsXlsx) {
    ASSERT_EQ(Run({"--report", "questions", "--topic", std::to_string(m_topic), "--output", File("q.xlsx")}),
              0)
        << m_err.str();
    // ReadWorkbook reads the xlsx back into a Sheet so the whole table compares at once.
    const core::Sheet sheet = core::ReadWorkbook(File("q.xlsx"));
    // Question 1 got B, B and C: B twice, C once, two right, one wrong, and no partial count for a
    // single choice. Question 2 got A, A,C and A,C: A three times, C twice, two fully right and
    // one partial.
    EXPECT_EQ(sheet, core::Sheet({
                         {"题号", "题型", "题目", "A", "B", "C", "已选", "未选", "正确", "漏选", "错误"},
                         {"1", "单选", "第一题", "0", "2", "1", "3", "0", "2", "", "1"},
                         {"2", "多选", "题目", "3", "0", "2", "3", "0", "2", "1", "0"},
                     }));
}

TEST_F(ReportCommandTest, ParticipationReports) {
    const std::string topic = std::to_string(m_topic);
    ASSERT_EQ(Run({"--report", "respondents", "--topic", topic, "--output", File("r.csv")}), 0);
    core::Sheet sheet = core::ReadWorkbook(File("r.csv"));
    // A header row plus the three respondents.
    ASSERT_EQ(sheet.RowCount(), 4u);
    // The registered user's row carries username, name, time, IP and score; the anonymous rows
    // carry a placeholder in the username column.
    EXPECT_EQ(sheet.Rows()[1],
              (core::Sheet::Row{"1", "zhang", "张三", "2024-03-01 10:00:00", "10.0.0.1", "80"}));
    EXPECT_EQ(sheet.Rows()[2][1], "匿名");

    ASSERT_EQ(Run({"--report", "scores", "--topic", topic, "--output", File("s.csv")}), 0);
    sheet = core::ReadWorkbook(File("s.csv"));
    // The anonymous 90.5 is kept, not rounded.
    EXPECT_EQ(sheet.Rows()[2], (core::Sheet::Row{"2", "匿名", "", "90.5"}));

    ASSERT_EQ(Run({"--report", "question-scores", "--topic", topic, "--output", File("qs.csv")}), 0);
    sheet = core::ReadWorkbook(File("qs.csv"));
    // Question-score columns are headed by question number, with the total last.
    EXPECT_EQ(sheet.Rows()[0], (core::Sheet::Row{"序号", "用户名", "1", "2", "总分"}));
    EXPECT_EQ(sheet.Rows()[2], (core::Sheet::Row{"2", "匿名", "60", "30.5", "90.5"}));

    // The user report opens with a summary of the user, and row 12 lists this topic's submission
    // with score 80 of 100.
    ASSERT_EQ(Run({"--report", "user", "--user", std::to_string(m_user), "--output", File("u.csv")}), 0);
    sheet = core::ReadWorkbook(File("u.csv"));
    EXPECT_EQ(sheet.Rows()[0],
              (core::Sheet::Row{"用户", "用户名【zhang】姓名【张三】性别【男】", "", "", "", "", ""}));
    EXPECT_EQ(sheet.Rows()[12],
              (core::Sheet::Row{"1", topic, "期末", "2024-03-01 10:00:00", "10.0.0.1", "80", "100"}));

    // Without --user the report covers all users, with counts and percentages by sex.
    ASSERT_EQ(Run({"--report", "user", "--output", File("all.csv")}), 0);
    EXPECT_EQ(core::ReadWorkbook(File("all.csv")).Rows()[0][1],
              "共【1】人，男【1】人占【100%】，女【0】人占【0%】");
}

// The server line depends on whether the instance lock is held: held, it shows the address from
// the service address file; free, or with no such file, it shows the configured port as closed.
TEST_F(ReportCommandTest, ServerSheetNamesTheAddressTheRunningServiceListensOn) {
    // Returns only the server line up to its CR, or the whole text when it is missing so the
    // failed check shows it.
    const auto serviceLine = [&] {
        EXPECT_EQ(Run({"--report", "server", "--output", File("s.csv")}), 0) << m_err.str();
        const std::string text = m_fixture.Database().Folder().ReadFile("s.csv");
        const auto start = text.find("服务器【");
        return start == std::string::npos ? text : text.substr(start, text.find('\r', start) - start);
    };
    // Configured 8080; the service listens elsewhere.
    std::ofstream(Paths().ConfigPath()) << "[Global]\r\nPort=8080\r\n";
    core::WriteServiceAddress(Paths().ServiceAddressPath(), {"127.0.0.1", 18231});
    // An address file without the lock held is ignored.
    EXPECT_EQ(serviceLine(), "服务器【[::]:8080】已关闭") << "left by a program that is gone";
    core::InstanceLock running(Paths().LockFilePath());
    // Holding the lock in this process makes the report treat the service as running.
    ASSERT_TRUE(running.TryAcquire());
    EXPECT_EQ(serviceLine(), "服务器【127.0.0.1:18231】运行中");
    // IP= empty, the installed default: the service listens on every address and says which it bound.
    core::WriteServiceAddress(Paths().ServiceAddressPath(), {"::", 8080});
    EXPECT_EQ(serviceLine(), "服务器【[::]:8080】运行中");
    core::WriteServiceAddress(Paths().ServiceAddressPath(), {"0.0.0.0", 18232});
    EXPECT_EQ(serviceLine(), "服务器【0.0.0.0:18232】运行中");
    // The lock is still held, but with no address file the service counts as stopped.
    core::RemoveServiceAddress(Paths().ServiceAddressPath());
    EXPECT_EQ(serviceLine(), "服务器【[::]:8080】已关闭") << "a desktop program with its service stopped";
}

// Every catalogued report runs through the command with the subject it names, and the help text
// offers it: a new row in the catalogue is a working command.
TEST_F(ReportCommandTest, EveryCataloguedReportRunsAndIsListedInTheHelp) {
    // The usage text as the program prints it.
    const std::string help = app::ServerUsage();
    // Returns the help line that starts with the option, or an empty string when there is none, so
    // the finds below fail.
    const auto line = [&](const std::string& start) {
        const auto at = help.find(start);
        return at == std::string::npos ? std::string() : help.substr(at, help.find('\n', at) - at);
    };
    for (const core::ReportKind& kind : core::ReportCatalogue()) {
        // Entries without a name have no command and are skipped here and in the list below.
        if (kind.name.empty()) {
            continue;
        }
        const std::string name(kind.name);
        std::vector<std::string> arguments{"--report", name, "--output", File(name + ".csv")};
        // The subject decides which id option is added and under which help line the name must
        // appear; a report with neither subject takes no id.
        if (kind.subject == core::ReportSubject::Topic) {
            arguments.insert(arguments.end(), {"--topic", std::to_string(m_topic)});
            EXPECT_NE(line("  --topic ID").find(name), std::string::npos) << name;
        } else if (kind.subject == core::ReportSubject::User) {
            arguments.insert(arguments.end(), {"--user", std::to_string(m_user)});
            EXPECT_NE(line("  --user ID").find(name), std::string::npos) << name;
        }
        EXPECT_NE(line("  --report KIND").find(name), std::string::npos) << name;
        if (name == "marking") {
            // Only a topic marked by hand has a marking sheet; this one's choices leave nothing to mark.
            EXPECT_EQ(Run(arguments), 2);
            EXPECT_EQ(m_err.str(), "questionnaire-server: no topic marked by hand has the number " +
                                       std::to_string(m_topic) + "\n");
            m_fixture.Connection().Execute("UPDATE Topic SET MarkByHand = 1 WHERE TopicID = ?;", {m_topic});
            ASSERT_EQ(Run(arguments), 0) << m_err.str();
            // Even with no data the marking sheet writes its header row.
            EXPECT_EQ(core::ReadWorkbook(File(name + ".csv")).RowCount(), 1u) << "the headers only";
            continue;
        }
        ASSERT_EQ(Run(arguments), 0) << name << ": " << m_err.str();
        // More than one row means each report found data in the fixture beyond its headers.
        EXPECT_GT(core::ReadWorkbook(File(name + ".csv")).RowCount(), 1u) << name;
    }
    // The names in the catalogue's order: "a, b or c".
    std::vector<std::string> names;
    for (const core::ReportKind& kind : core::ReportCatalogue()) {
        if (!kind.name.empty()) {
            names.emplace_back(kind.name);
        }
    }
    ASSERT_GE(names.size(), 2u);
    std::string listed;
    // Commas between names and " or " before the last: a, b and c give "a, b or c"; the ASSERT_GE
    // above ensures the " or " branch runs.
    for (std::size_t i = 0; i < names.size(); ++i) {
        listed += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    // The whole line must match, including the padding after the option.
    EXPECT_EQ(line("  --report KIND"), "  --report KIND       " + listed);
}

// Unknown kind, missing --topic, malformed id, unknown topic or user, missing --output,
// unsupported extension and unwritable path each give status 2 and exactly one line on stderr.
TEST_F(ReportCommandTest, BadInputIsOneLineAndStatusTwo) {
    const std::string topic = std::to_string(m_topic);
    const std::vector<std::vector<std::string>> bad = {
        {"--report", "everything", "--output", File("x.csv")},
        {"--report", "topic", "--output", File("x.csv")},
        {"--report", "topic", "--topic", "12x", "--output", File("x.csv")},
        {"--report", "topic", "--topic", "999", "--output", File("x.csv")},
        {"--report", "user", "--user", "999", "--output", File("x.csv")},
        {"--report", "topic", "--topic", topic},
        {"--report", "topic", "--topic", topic, "--output", File("x.pdf")},
        {"--report", "topic", "--topic", topic, "--output", File("no/such/folder/x.xlsx")},
    };
    for (const auto& arguments : bad) {
        EXPECT_EQ(Run(arguments), 2) << arguments[1];
        const std::string err = m_err.str();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // A database the key does not open is an error nobody foresaw for a report: one line, status 2.
    m_out.str("");
    m_err.str("");
    const app::ServerOptions options =
        app::ParseServerOptions({"--report", "server", "--output", File("server.csv")});
    // The wrong key fails when the database opens, and still gives one line and status 2.
    EXPECT_EQ(app::RunReportCommand(options, Paths(), "not the key", m_out, m_err), 2);
    const std::string err = m_err.str();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace

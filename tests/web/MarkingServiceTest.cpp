// Marking by hand end to end: a respondent posts an essay, a marker marks it, and the respondent's
// pages and the reports show the new score; the headless marking sheet commands.

#include <gtest/gtest.h>

#include <sstream>

#include "app/server/MarkingCommand.h"
#include "app/server/ReportCommand.h"
#include "core/marking/MarkingPresenter.h"
#include "core/sheet/WorkbookFile.h"
#include "core/stats/StatsReports.h"
#include "tests/support/MarkingFixture.h"
#include "tests/support/WebServiceFixture.h"

using testsupport::Form;
using testsupport::Utf8;

namespace {

// The marking window's view, remembering only what the test reads.
class RecordingView : public core::marking::IMarkingView {
public:
    // The topic list, filter choices and shown answer are ignored; the tests read only the count
    // left to mark and the status line.
    void ShowTopics(const std::vector<core::marking::MarkTopic>&) override {}
    void ShowFilterChoices(const std::vector<std::pair<std::int64_t, std::string>>&,
                           const std::vector<std::string>&) override {}
    void ShowAnswer(const core::marking::MarkItem*, std::size_t, std::size_t) override {}
    void ShowLeft(int count) override { left = count; }
    void ShowStatus(const std::string& text) override { status = text; }
    // Starts at -1, so a test can tell that ShowLeft was never called apart from a count of zero.
    int left = -1;
    std::string status;
};

class MarkingService : public testsupport::WebServiceFixture {
protected:
    void SetUp() override {
        WebServiceFixture::SetUp();
        // The marking rows are added while the service is stopped, and it is started again at the
        // end, so the service starts with them already in the database.
        service->Stop();
        rows = testsupport::AddMarkingRows(database.Db().Connection());
        // The newest topic: index 0 of the list, which a post names beside its TopicID.
        database.Db().Connection().Execute(
            "UPDATE Topic SET CreateDate = '2099-01-01 00:00:00' WHERE TopicID = ?;", {rows.topicId});
        StartService();
    }
    // Answers the choice question with "A" and the essay question under its SpecialAnswer field,
    // and returns the result page as UTF-8; TopicIndex 0 holds because SetUp made this topic the
    // newest.
    std::string PostEssay(const std::string& cookie, const std::string& text) {
        return Utf8(Post("/PostQuestionnaire",
                         Form({{"TopicID", std::to_string(rows.topicId)},
                               {"TopicIndex", "0"},
                               {"QuestionID-" + std::to_string(rows.choiceId), "A"},
                               {"SpecialAnswer-" + std::to_string(rows.essayId), text}}),
                         cookie));
    }
    // "Score|QuestionScore" of the participation's evaluation.
    std::string Scores(std::int64_t joinUserId) {
        // StoredScores takes an evaluation id, so the participation's UserEvaluationID is looked
        // up first.
        auto& c = database.Db().Connection();
        return testsupport::StoredScores(
            c,
            c.GetTableInt("SELECT UserEvaluationID FROM UserEvaluation WHERE JoinUserID = ?;", {joinUserId}));
    }

    // Ids of the topic, questions and evaluations that AddMarkingRows created; filled in SetUp.
    testsupport::MarkingRows rows;
};

}  // namespace

TEST_F(MarkingService, AMarkedEssayCountsOnTheRespondentsPagesAndInTheReports) {
    const std::string cookie = LogIn();
    const std::string result = PostEssay(cookie, "光速与参照系无关");
    // Before marking, the result page shows question 2 with a question mark and the
    // awaiting-marking note instead of a score.
    EXPECT_NE(result.find("2、?(待批改)"), std::string::npos) << result;
    // This is the only post in the test, so the largest JoinUserID is its participation.
    const std::int64_t joinUserId = database.Db().QueryInt("SELECT max(JoinUserID) FROM JoinUser;");
    const std::string answerPage = "/UserAnswerInfo.htm?JoinUserID=" + std::to_string(joinUserId);
    EXPECT_NE(Utf8(Get(answerPage, cookie)).find("第 2 题：待批改"), std::string::npos);

    // The store uses the same connection the service writes to, so the mark saved below shows on
    // the next page request.
    core::marking::MarkStore store(database.Db().Connection());
    RecordingView view;
    core::marking::MarkingPresenter window(store, view);
    window.Load();
    // Only unmarked answers from the fixture's respondent, so the current item is the essay just
    // posted.
    window.SetFilter({core::marking::MarkState::Unmarked, 0, "张三"});
    ASSERT_NE(window.Current(), nullptr);
    EXPECT_EQ(window.Current()->text, "光速与参照系无关");
    EXPECT_EQ(view.left, 4);
    // An empty status after Save means the mark was accepted, and the count left drops by one,
    // from 4 to 3.
    window.Save("4.5", "<论证>完整");
    EXPECT_EQ(view.status, "");
    EXPECT_EQ(view.left, 3);

    const std::string page = Utf8(Get(answerPage, cookie));
    // The total is the 2 points of the choice question plus the essay's 4.5, which is 6.5.
    EXPECT_NE(page.find("现在得分：<font color=red><b>6.5</b>"), std::string::npos) << page;
    // The comment's angle brackets come out HTML-escaped on the page.
    EXPECT_NE(page.find("第 2 题：4.5 分　评语：&lt;论证&gt;完整"), std::string::npos) << page;
    EXPECT_NE(Utf8(Get("/UserTopicInfo.htm", cookie)).find("<td>6.5</td>"), std::string::npos);
    const core::Sheet scores = core::ScoresReport(database.Db().Connection(), rows.topicId).sheet;
    bool found = false;
    // The report's last column holds the total, so a row ending in 6.5 is the marked
    // participation.
    for (const auto& row : scores.Rows()) {
        found = found || (!row.empty() && row.back() == "6.5");
    }
    EXPECT_TRUE(found);

    // The topic allows reposts: the new answers replace the old, and their mark with them.
    PostEssay(cookie, "重答");
    // The repost takes the score back to 2: the choice question's 2 points, 0 for the unmarked
    // essay and 0 for the third question.
    EXPECT_EQ(Scores(joinUserId), "2|2`0`0");
    // The reposted essay counts as unmarked again, so the count left returns to the 4 seen before
    // the save.
    EXPECT_EQ(store.LeftToMark(rows.topicId), 4);
}

TEST_F(MarkingService, TheMarkingSheetCommandsWriteAndReadBack) {
    app::ServerOptions command;
    command.home = database.Folder().Folder();
    const core::ProgramPaths paths(command.home);
    const std::string sheetPath = database.Folder().Folder() + "marks.csv";
    std::ostringstream out;
    std::ostringstream err;
    // Writes the topic's marking sheet to sheetPath and returns the command's exit code; out and
    // err gather its messages.
    const auto report = [&](const std::string& topic) {
        command.report = "marking";
        command.reportTopic = topic;
        command.output = sheetPath;
        return app::RunReportCommand(command, paths, testsupport::TestKey, out, err);
    };
    // Reads a marks sheet back into the database; 0 means it was stored, 1 a mark was refused, 2
    // the command could not run.
    const auto import = [&](const std::string& file) {
        command.importMarksFile = file;
        return app::RunImportMarks(command, paths, testsupport::TestKey, out, err);
    };
    EXPECT_EQ(report("1"), 2);  // the demo topic is not marked by hand
    EXPECT_EQ(report(std::to_string(rows.topicId)), 0) << err.str();
    core::Sheet sheet = core::ReadWorkbook(sheetPath);
    ASSERT_EQ(sheet.RowCount(), 4u);
    // Row 1, column 7, counted from zero, is the cell the message names as H2; 6 is over the
    // essay's maximum of 5.
    sheet.SetCell(1, 7, "6");  // above the essay's 5 points
    core::WriteWorkbook(sheet, sheetPath);
    out.str("");
    EXPECT_EQ(import(sheetPath), 1);
    EXPECT_EQ(out.str(), "H2：评分须在 0 到 5 分之间\n");
    sheet.SetCell(1, 7, "5");
    core::WriteWorkbook(sheet, sheetPath);
    EXPECT_EQ(import(sheetPath), 0) << err.str();
    // After the import, 5 points for the essay plus 2 for the choice question make a total of 7.
    EXPECT_EQ(testsupport::StoredScores(database.Db().Connection(), rows.aliceEval), "7|2`5`0");
    // A sheet file that does not exist gives exit code 2, the same code as a topic that is not
    // marked by hand.
    EXPECT_EQ(import(sheetPath + ".missing"), 2);
}

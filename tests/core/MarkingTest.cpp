/*
 * Exercises hand marking of free-text answers. MarkStore saves one mark per evaluation and
 * question and recomputes the stored Score and QuestionScore from the automatic grades plus the
 * marks. It also lists answers by filter and counts those left to mark. The marking sheet from
 * MarkingReport is written as xlsx or csv, read back and imported with ImportMarks, which stores
 * all rows or none. Marks also reach the topic sheet, the question statistics, the questions
 * report and the answer sheet. Each test seeds a fresh database through AddMarkingRows: one topic,
 * a graded choice question, two hand-marked questions worth 5 and 3, and two evaluations.
 */
#include <gtest/gtest.h>

#include "core/marking/MarkStore.h"
#include "core/marking/MarkingSheet.h"
#include "core/sheet/WorkbookFile.h"
#include "core/stats/AnswerSheet.h"
#include "core/stats/QuestionStatistics.h"
#include "core/stats/StatsReports.h"
#include "tests/support/MarkingFixture.h"
#include "tests/support/TestDatabase.h"

using core::marking::MarkOutcome;
using core::marking::MarkState;

namespace {

// Members initialise in declaration order: db first, then rows seeded through its connection, then
// store on that same connection. Moving db below the others would use the connection before the
// database exists.
class MarkingTest : public ::testing::Test {
protected:
    core::TSqliteConnection& Connection() { return db.Db().Connection(); }
    // Returns the evaluation's stored scores as "Score|item`item`item", with one item per question
    // in question order.
    std::string Scores(std::int64_t evaluationId) {
        return testsupport::StoredScores(Connection(), evaluationId);
    }

    testsupport::TestDatabase db;
    testsupport::MarkingRows rows = testsupport::AddMarkingRows(Connection());
    core::marking::MarkStore store{Connection()};
};

}  // namespace

// CheckPoints returns an empty string for accepted text. Accepted text is a number, after trimming
// blanks, between 0 and the full score, on a half-point step or equal to the full score. Values
// off the steps, out of range, overflowing, nan or followed by a unit are refused.
TEST(MarkPoints, HalfPointStepsFromZeroToTheFullScore) {
    const struct {
        const char* text;
        double full;
        bool accepted;
    } cases[] = {{"0", 5, true},       {"5", 5, true},      {"2.5", 5, true},   {" 3 ", 5, true},
                 {"2.25", 2.25, true},  // the full score itself, also off the half-point steps
                 {"5.5", 5, false},    {"-0.5", 5, false},  {"1.25", 5, false}, {"abc", 5, false},
                 {"", 5, false},       {"1e400", 5, false}, {"nan", 5, false},  {"3分", 5, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(core::marking::CheckPoints(c.text, c.full).empty(), c.accepted) << '"' << c.text << '"';
    }
}

// One evaluation marked step by step: each step's outcome and the stored Score|QuestionScore after it.
TEST_F(MarkingTest, ScoresAreTheAutomaticGradesPlusTheMarks) {
    const struct {
        std::int64_t question;
        const char* points;
        MarkOutcome outcome;
        const char* scores;
    } steps[] = {
        {rows.essayId, "4.5", MarkOutcome::Saved, "6.5|2`4.5`0"},
        {rows.essayId, "3", MarkOutcome::Saved, "5|2`3`0"},      // the re-mark replaces the first
        {rows.shortId, "3.5", MarkOutcome::Refused, "5|2`3`0"},  // above the question's score
        {rows.essayId, "-1", MarkOutcome::Refused, "5|2`3`0"},   // below 0
        {rows.choiceId, "1", MarkOutcome::Refused, "5|2`3`0"},   // a graded choice is not marked
        {rows.shortId, "3", MarkOutcome::Saved, "8|2`3`3"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        // Each step passes the id of the mark row it currently sees, so the store treats the save
        // as an edit of the latest mark.
        const std::int64_t seen = Connection().GetTableInt(
            "SELECT AnswerMarkID FROM AnswerMark WHERE UserEvaluationID = ? AND QuestionID = ?;",
            {rows.aliceEval, step.question});
        const auto result = store.SaveMark(rows.aliceEval, step.question, step.points, "评语", seen);
        EXPECT_EQ(result.outcome, step.outcome) << "step " << i << ": " << result.message;
        // The automatic 2 for the choice plus the essay's 4.5 gives 6.5. The re-mark of 3 gives 5,
        // and adding 3 for the short answer gives 8. Refused steps leave the scores unchanged.
        EXPECT_EQ(Scores(rows.aliceEval), step.scores) << "step " << i;
    }
    // The other evaluation is untouched. Only two mark rows exist because the re-mark replaced the
    // first mark instead of adding one.
    EXPECT_EQ(Scores(rows.anonEval), "0|0`0`0");
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM AnswerMark;"), 2);
}

// A penalty of the automatic grade (a negative option score) lowers the total, never below 0.
TEST_F(MarkingTest, APenaltyKeepsItsItemButTheTotalStaysAtLeastZero) {
    // The choice item is set to -6. Essay 4.5 gives -1.5, stored as a total of 0. Adding short 3
    // gives 1.5, so the total is recomputed from the items each time, not from the previous
    // floored total.
    Connection().Execute("UPDATE UserEvaluation SET QuestionScore = '-6`0`0' WHERE UserEvaluationID = ?;",
                         {rows.aliceEval});
    const struct {
        std::int64_t question;
        const char* points;
        const char* scores;
    } steps[] = {{rows.essayId, "4.5", "0|-6`4.5`0"}, {rows.shortId, "3", "1.5|-6`4.5`3"}};
    for (const auto& step : steps) {
        const auto result = store.SaveMark(rows.aliceEval, step.question, step.points, "", 0);
        EXPECT_EQ(result.outcome, MarkOutcome::Saved) << result.message;
        EXPECT_EQ(Scores(rows.aliceEval), step.scores);
    }
}

TEST_F(MarkingTest, RefusalsNameTheReason) {
    // Unknown evaluations and questions give fixed messages, and out-of-range points name the
    // question's range. Once MarkByHand is cleared on the topic every mark is refused. No refusal
    // adds a row.
    EXPECT_EQ(store.SaveMark(999, rows.essayId, "1", "", 0).message, core::marking::UnknownEvaluation);
    EXPECT_EQ(store.SaveMark(rows.aliceEval, 999, "1", "", 0).message, core::marking::UnknownQuestion);
    EXPECT_EQ(store.SaveMark(rows.aliceEval, rows.essayId, "6", "", 0).message, "评分须在 0 到 5 分之间");
    Connection().Execute("UPDATE Topic SET MarkByHand = 0;");
    EXPECT_EQ(store.SaveMark(rows.aliceEval, rows.essayId, "1", "", 0).message,
              core::marking::NotMarkedByHand);
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM AnswerMark;"), 0);
}

TEST_F(MarkingTest, ARepostDropsTheMarksOfTheReplacedAnswers) {
    // Both evaluations get an essay mark. After the simulated repost, the first evaluation's essay
    // mark is gone and its new essay answer is the only unmarked item listed. Its emptied short
    // answer is not listed.
    ASSERT_EQ(store.SaveMark(rows.aliceEval, rows.essayId, "4", "", 0).outcome, MarkOutcome::Saved);
    ASSERT_EQ(store.SaveMark(rows.anonEval, rows.essayId, "1", "", 0).outcome, MarkOutcome::Saved);
    // What a repost writes over the evaluation: new answers with their automatic grades.
    Connection().Execute(
        "UPDATE UserEvaluation SET Score = 0, QuestionScore = '0`0`0', Answer = 'B``', SpecialAnswer = "
        "'`新答案`' WHERE UserEvaluationID = ?;",
        {rows.aliceEval});
    EXPECT_EQ(Scores(rows.aliceEval), "0|0`0`0");
    const auto left = store.Answers(rows.topicId, {MarkState::Unmarked, 0, {}});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].text, "新答案");
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM AnswerMark;"), 1);  // the other's stays
    // Deleting an evaluation removes its marks as well, leaving no mark rows.
    Connection().Execute("DELETE FROM UserEvaluation WHERE UserEvaluationID = ?;", {rows.anonEval});
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM AnswerMark;"), 0);
}

TEST_F(MarkingTest, TheLaterOfTwoMarkersWinsAndIsTold) {
    // The filter holds a state, a question id (0 for any) and a respondent name. The first store
    // reads the mark id, then the second store saves with it. The late save still stores its 4 (2
    // + 4 = 6) but reports ChangedUnderYou, so its marker learns it overwrote another mark.
    const auto first = store.Answers(rows.topicId, {MarkState::Unmarked, rows.essayId, "alice"});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].text, "因为光速不变");
    core::marking::MarkStore other(Connection());
    EXPECT_EQ(other.SaveMark(rows.aliceEval, rows.essayId, "2", "", first[0].markId).outcome,
              MarkOutcome::Saved);
    const auto late = store.SaveMark(rows.aliceEval, rows.essayId, "4", "好", first[0].markId);
    EXPECT_EQ(late.outcome, MarkOutcome::ChangedUnderYou);
    EXPECT_EQ(late.message, core::marking::ChangedUnderYouMessage);
    EXPECT_EQ(Scores(rows.aliceEval), "6|2`4`0");
}

TEST_F(MarkingTest, FiltersAndTheCountLeft) {
    // The three unmarked answers are both of the named respondent's and the anonymous essay. After
    // the anonymous essay is marked, two are left.
    EXPECT_EQ(store.LeftToMark(rows.topicId), 3);  // the anonymous left the second essay empty
    store.SaveMark(rows.anonEval, rows.essayId, "1", "", 0);
    EXPECT_EQ(store.LeftToMark(rows.topicId), 2);
    const auto marked = store.Answers(rows.topicId, {MarkState::Marked, 0, {}});
    ASSERT_EQ(marked.size(), 1u);
    // The anonymous respondent appears under a fixed label, and the answer text comes back exactly
    // as stored.
    EXPECT_EQ(marked[0].respondent, "匿名");
    EXPECT_EQ(marked[0].text, "<script>alert(1)</script>");  // stored as typed; shown as text
    // A question filter on the short question gives one answer; a name filter gives both answers
    // of that respondent.
    EXPECT_EQ(store.Answers(rows.topicId, {MarkState::All, rows.shortId, {}}).size(), 1u);
    EXPECT_EQ(store.Answers(rows.topicId, {MarkState::All, 0, "alice"}).size(), 2u);
    ASSERT_EQ(store.Topics().size(), 1u);
    EXPECT_EQ(store.Topics()[0].topicId, rows.topicId);
}

// The sheet leaves as a file and comes back with points typed in, in both written formats.
TEST_F(MarkingTest, TheMarkingSheetRoundTripsThroughAFile) {
    for (const char* name : {"marks.xlsx", "marks.csv"}) {
        const std::string path = db.Folder().Folder() + name;
        // The data rows are the named respondent's essay, her short answer and the anonymous
        // essay, in that order. Column 3 holds the question text, column 7 the points and column 8
        // the comment.
        core::Sheet sheet = core::marking::MarkingReport(store, rows.topicId).sheet;
        ASSERT_EQ(sheet.RowCount(), 4u) << name;  // headers and three answers
        EXPECT_EQ(sheet.Rows()[0], core::marking::MarkingSheetHeaders());
        EXPECT_EQ(sheet.Cell(1, 3), "第2题说明");
        sheet.SetCell(1, 7, "4.5");
        sheet.SetCell(1, 8, "论证清楚");
        sheet.SetCell(3, 7, "0");  // the anonymous essay; the row between stays unmarked
        core::WriteWorkbook(sheet, path);
        // Only rows with points are stored, two of them. The count left falls from 3 to 1, the
        // short answer still without points.
        const auto result = core::marking::ImportMarks(store, core::ReadWorkbook(path));
        EXPECT_TRUE(result.faults.empty()) << name << ": " << result.faults.front();
        EXPECT_EQ(result.stored, 2) << name;
        EXPECT_EQ(Scores(rows.aliceEval), "6.5|2`4.5`0") << name;
        const core::Sheet back = core::marking::MarkingReport(store, rows.topicId).sheet;
        EXPECT_EQ(back.Cell(1, 7), "4.5");
        EXPECT_EQ(back.Cell(1, 8), "论证清楚");
        EXPECT_EQ(back.Cell(2, 7), "");
        EXPECT_EQ(store.LeftToMark(rows.topicId), 1) << name;
    }
}

// Every row is checked before anything is stored. Faults name the cell as a column letter plus a
// 1-based row, so sheet row 2, column 7 is H3. The graded choice and the non-numeric question id
// both fault on the question column. Because faults exist, nothing is stored and the score stays
// 2.
TEST_F(MarkingTest, AFaultySheetStoresNothingAndNamesEveryCell) {
    core::Sheet sheet = core::marking::MarkingReport(store, rows.topicId).sheet;
    sheet.SetCell(1, 7, "5");    // fine on its own
    sheet.SetCell(2, 7, "3.5");  // the second essay is worth 3
    sheet.SetCell(3, 0, "999");
    sheet.SetCell(3, 7, "1");
    sheet.AddRow({std::to_string(rows.aliceEval), std::to_string(rows.choiceId), "", "", "", "", "", "1"});
    sheet.AddRow({std::to_string(rows.aliceEval), "x", "", "", "", "", "", "2"});
    const auto result = core::marking::ImportMarks(store, sheet);
    EXPECT_EQ(result.faults,
              (std::vector<std::string>{"H3：评分须在 0 到 3 分之间", "A4：没有这份答卷",
                                        "B5：这份答卷中没有这道问答题", "B6：这份答卷中没有这道问答题"}));
    EXPECT_EQ(result.stored, 0);
    EXPECT_EQ(Scores(rows.aliceEval), "2|2`0`0");

    // A wrong header in the points column gives one fault at H1, and the rows are not checked.
    core::Sheet wrongHeaders = sheet;
    wrongHeaders.SetCell(0, 7, "分数");
    EXPECT_EQ(core::marking::ImportMarks(store, wrongHeaders).faults,
              (std::vector<std::string>{"H1：表头应为“评分”"}));
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM AnswerMark;"), 0);
}

TEST_F(MarkingTest, TheTopicStatisticsSayHowManyAnswersAreLeftToMark) {
    // Cell (2, 1) is the type row of the topic sheet. With hand marking on, it ends with the
    // number of answers left, which is dropped once all are marked.
    const auto kind = [&] { return core::TopicSheetReport(Connection(), rows.topicId).sheet.Cell(2, 1); };
    EXPECT_EQ(kind(), "【身份验证】【允许重做】【人工批卷】 3 份待批改");
    // Answers() without a filter lists every answer. Each one is marked 1 with its current mark
    // id.
    for (const auto& item : store.Answers(rows.topicId)) {
        store.SaveMark(item.evaluationId, item.questionId, "1", "", item.markId);
    }
    EXPECT_EQ(kind(), "【身份验证】【允许重做】【人工批卷】");
}

// Hand marks count in the question statistics, their charts and the reports (one counting path):
// an essay counts the answers that hold text, those that do not, and the points given.
TEST_F(MarkingTest, EssayStatisticsCountAnsweredNotAnsweredAndThePointsGiven) {
    // Marks of 4.5 and 3 give 7.5 points over 2 marks, an average of 3.75. This figure appears in
    // the view HTML and in the average column of the report.
    ASSERT_EQ(store.SaveMark(rows.aliceEval, rows.essayId, "4.5", "", 0).outcome, MarkOutcome::Saved);
    ASSERT_EQ(store.SaveMark(rows.anonEval, rows.essayId, "3", "", 0).outcome, MarkOutcome::Saved);

    const core::QuestionStatistics essay =
        core::LoadQuestionStatistics(Connection(), rows.topicId, rows.essayId, "");
    EXPECT_TRUE(essay.counts.freeText);
    EXPECT_EQ(essay.counts.answered, 2);
    EXPECT_EQ(essay.counts.notAnswered, 0);
    EXPECT_EQ(essay.counts.marked, 2);
    EXPECT_EQ(essay.counts.points, 7.5);
    // The slices are, in order, marked, waiting and not answered.
    ASSERT_EQ(essay.slices.size(), 3u);
    EXPECT_EQ(essay.slices[0].label, "已批改");
    EXPECT_EQ(essay.slices[0].value, 2);
    EXPECT_EQ(essay.slices[1].value, 0) << "待批改";
    EXPECT_EQ(essay.slices[2].value, 0) << "未答";
    EXPECT_NE(essay.viewHtml.find("已批改 2 份，共 7.5 分，平均 3.75 分"), std::string::npos);

    // The second essay: alice typed an answer, the anonymous respondent did not; nobody marked it.
    const core::QuestionStatistics open =
        core::LoadQuestionStatistics(Connection(), rows.topicId, rows.shortId, "");
    EXPECT_EQ(open.counts.answered, 1);
    EXPECT_EQ(open.counts.notAnswered, 1);
    EXPECT_EQ(open.counts.marked, 0);
    EXPECT_EQ(open.slices[1].label, "待批改");
    EXPECT_EQ(open.slices[1].value, 1);

    // The report has a header plus one row per question. A question with no marks has an empty
    // average rather than 0.
    const core::Report report = core::QuestionsReport(Connection(), rows.topicId);
    const auto& sheetRows = report.sheet.Rows();
    ASSERT_EQ(sheetRows.size(), 4u);
    const std::vector<std::string> header(sheetRows[0].begin(), sheetRows[0].end());
    EXPECT_EQ(header, (std::vector<std::string>{"题号", "题型", "题目", "A", "B", "已选", "未选", "正确",
                                                "漏选", "错误", "已批改", "平均分"}));
    EXPECT_EQ(
        std::vector<std::string>(sheetRows[2].begin(), sheetRows[2].end()),
        (std::vector<std::string>{"2", "单选", "第2题说明", "", "", "2", "0", "", "", "", "2", "3.75"}));
    EXPECT_EQ(std::vector<std::string>(sheetRows[3].begin(), sheetRows[3].end()),
              (std::vector<std::string>{"3", "单选", "第3题说明", "", "", "1", "1", "", "", "", "0", ""}));
}

// The answer sheet of the statistics console shows the marks under the stored result, as the
// respondent's answer page does.
TEST_F(MarkingTest, TheAnswerSheetShowsTheScoreNowAndEachMark) {
    // The comment contains "<b>" and the answer sheet escapes it. The current score is 2 + 4.5 =
    // 6.5, and question 3 has no mark, so it reads as waiting.
    ASSERT_EQ(store.SaveMark(rows.aliceEval, rows.essayId, "4.5", "好<b>", 0).outcome, MarkOutcome::Saved);
    const std::int64_t join = Connection().GetTableInt(
        "SELECT JoinUserID FROM UserEvaluation WHERE UserEvaluationID = ?", {rows.aliceEval});
    const core::AnswerSheetPage page = core::BuildAnswerSheet(Connection(), rows.topicId, join, "s.gif", "");
    EXPECT_NE(page.bodyHtml.find("<p>结果</p>"), std::string::npos);
    EXPECT_NE(page.bodyHtml.find("现在得分：<font color=red><b>6.5</b>"), std::string::npos) << page.bodyHtml;
    EXPECT_NE(page.bodyHtml.find("第 2 题：4.5 分　评语：好&lt;b&gt;"), std::string::npos);
    EXPECT_NE(page.bodyHtml.find("第 3 题：待批改"), std::string::npos);
    // MarksSectionHtml returns an empty string once MarkByHand is cleared on the topic.
    EXPECT_EQ(core::marking::MarksSectionHtml(Connection(), join).empty(), false);
    Connection().Execute("UPDATE Topic SET MarkByHand = 0");
    EXPECT_EQ(core::marking::MarksSectionHtml(Connection(), join), "");
}

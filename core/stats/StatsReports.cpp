/*
 * Builds the catalogue's reports, each a title, a Sheet of rows and a format carrying column
 * widths. Summary reports wrap the SummarySheet builders; list reports read their tables inside
 * one transaction, commit, and then walk the tables to fill rows. Participations pairs each
 * JoinUser row with its user and its lowest-numbered UserEvaluation, so a topic taken again is
 * reported by its first stored evaluation. Combined reports append one sheet to another after an
 * empty row.
 */
#include "core/stats/StatsReports.h"
#include "core/Gbk.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/ListText.h"
#include "core/NumberText.h"
#include "core/SqliteTransaction.h"
#include "core/stats/QuestionStatistics.h"
#include "core/stats/StatsFormat.h"
#include "core/stats/UserStatistics.h"

namespace core {

namespace {

// Label and value columns of a summary sheet, wide enough for the longest values.
const std::vector<double> SummaryWidths{14, 100};

Report SummaryReport(const SummarySheet& summary) {
    // The sheet's title also serves as the report title, and every summary uses the same two
    // widths.
    return {summary.title, summary.ToSheet(), {"", summary.title, SummaryWidths}};
}

void AppendSheet(Sheet& target, const Sheet& source) {
    // Copies the rows in order, header rows included.
    for (const Sheet::Row& row : source.Rows()) {
        target.AddRow(row);
    }
}

std::string UserText(const TSqliteTable& row) {
    // Participations uses COALESCE to turn a missing user row into an empty Username, while UserID
    // 0 still reads as anonymous.
    return row.FieldAsInteger("UserID") == 0 ? "匿名" : StoredTextToPlain(row.FieldAsString("Username"));
}

// The participations of a topic with their user and their first stored evaluation.
std::unique_ptr<TSqliteTable> Participations(TSqliteConnection& connection, std::int64_t topicId) {
    // Both LEFT JOINs keep a participation that has no user or no evaluation; its evaluation
    // fields then come back empty.
    return connection.GetTable(
        "SELECT j.JoinUserID, j.UserID, COALESCE(u.Username, '') AS Username, COALESCE(u.Name, '') AS Name, "
        "e.CreateDate, e.IP, e.Score, e.QuestionScore FROM JoinUser j "
        "LEFT JOIN User u ON u.UserID = j.UserID "
        "LEFT JOIN UserEvaluation e ON e.UserEvaluationID = "
        "(SELECT MIN(UserEvaluationID) FROM UserEvaluation WHERE JoinUserID = j.JoinUserID) "
        "WHERE j.TopicID = ? ORDER BY j.JoinUserID",
        {topicId});
}

// The header, then one row per participation as `rowOf` makes it from the participation's fields.
Sheet ParticipationSheet(TSqliteConnection& connection, std::int64_t topicId, Sheet::Row header,
                         const std::function<Sheet::Row(const TSqliteTable&)>& rowOf) {
    TTransaction transaction(connection);
    // The participation rows are walked only after Commit, and each row goes through `rowOf` below
    // the header.
    const auto rows = Participations(connection, topicId);
    transaction.Commit();
    Sheet sheet;
    sheet.AddRow(std::move(header));
    for (rows->MoveFirst(); !rows->Eof(); rows->Next()) {
        sheet.AddRow(rowOf(*rows));
    }
    return sheet;
}

// Whether the chosen and not-chosen columns of a kind mean anything.
bool CountsChoices(ChoiceInput input) {
    // Any value the cases do not match counts as not choosing.
    switch (input) {
        case ChoiceInput::None:
            return false;
        case ChoiceInput::One:
        case ChoiceInput::Many:
            return true;
    }
    return false;
}

// Whether an answer of a kind can miss some of the correct letters (the "漏选" column).
bool MissesLetters(ChoiceInput input) {
    // Only answers with many choices can miss a letter; single-choice answers and text answers
    // cannot.
    switch (input) {
        case ChoiceInput::None:
        case ChoiceInput::One:
            return false;
        case ChoiceInput::Many:
            return true;
    }
    return false;
}

std::string TypeText(const QuestionRecord& question) {
    return question.typeName;
}

}  // namespace

Report ServerSheetReport(TSqliteConnection& connection, const ServerState& server) {
    SummarySheet summary;
    BuildServerSheet(connection, server, summary);
    return SummaryReport(summary);
}

Report TopicSheetReport(TSqliteConnection& connection, std::int64_t topicId) {
    SummarySheet summary;
    BuildTopicSheet(connection, topicId, summary);
    return SummaryReport(summary);
}

Report QuestionsReport(TSqliteConnection& connection, std::int64_t topicId) {
    const TopicQuestionStatistics statistics = CountTopicQuestions(connection, topicId);
    // widest is the largest choice count of any question, so every row gets that many choice
    // cells; a question with 3 choices in a sheet whose widest is 5 ends with two empty cells.
    std::size_t widest = 0;
    for (const QuestionRecord& question : statistics.questions) {
        widest = std::max(widest, question.choices.size());
    }
    Sheet::Row header{"题号", "题型", "题目"};
    for (std::size_t k = 0; k < widest; ++k) {
        const std::string letter = OptionLetter(static_cast<int>(k));
        // Choices after the 26th have no letter; their column still needs a name.
        header.push_back(letter.empty() ? "第" + std::to_string(k + 1) + "项" : letter);
    }
    // For a question answered by typing, 已选 and 未选 count the answers that hold text and those
    // that do not; essays add the marks given by hand, in two columns that only a questionnaire with
    // essays has.
    const bool anyEssay = std::any_of(statistics.questions.begin(), statistics.questions.end(),
                                      [](const QuestionRecord& question) { return IsEssay(question); });
    for (const char* name : {"已选", "未选", "正确", "漏选", "错误"}) {
        header.push_back(name);
    }
    if (anyEssay) {
        header.push_back("已批改");
        header.push_back("平均分");
    }
    Sheet sheet;
    sheet.AddRow(header);
    for (std::size_t i = 0; i < statistics.questions.size(); ++i) {
        const QuestionRecord& question = statistics.questions[i];
        const ChoiceCounts& counts = statistics.counts[i];
        Sheet::Row row{question.sno, TypeText(question), PlainTextOfHtml(question.title)};
        for (std::size_t k = 0; k < widest; ++k) {
            row.push_back(k < counts.perChoice.size() ? std::to_string(counts.perChoice[k]) : "");
        }
        const ChoiceInput input = KindOf(question.type).input;
        // Chosen and not-chosen counts apply only to choice kinds whose answers are not free text.
        const bool counted = CountsChoices(input) && !counts.freeText;
        if (counts.freeText) {
            row.push_back(std::to_string(counts.answered));
            row.push_back(std::to_string(counts.notAnswered));
        } else {
            row.push_back(counted ? std::to_string(counts.chosen) : "");
            row.push_back(counted ? std::to_string(counts.notChosen) : "");
        }
        // Right and wrong are filled only for counted questions that the question itself classes;
        // the missed count also requires many choices.
        const bool classed = counted && ClassesRightAndWrong(question);
        row.push_back(classed ? std::to_string(counts.correct) : "");
        row.push_back(classed && MissesLetters(input) ? std::to_string(counts.missed) : "");
        row.push_back(classed ? std::to_string(counts.wrong) : "");
        if (anyEssay) {
            const bool essay = IsEssay(question);
            row.push_back(essay ? std::to_string(counts.marked) : "");
            // An average is shown only once at least one essay has been marked.
            row.push_back(essay && counts.marked > 0 ? FormatNumber(AveragePoints(counts)) : "");
        }
        sheet.AddRow(std::move(row));
    }
    std::vector<double> widths{6, 10, 40};
    // The number, type and title columns have fixed widths; the choice columns and the columns
    // that follow them get 6 each.
    widths.resize(header.size(), 6);
    return {"答题统计", std::move(sheet), {"", "答题统计", widths}};
}

Report TopicStatisticsReport(TSqliteConnection& connection, std::int64_t topicId) {
    Report report = TopicSheetReport(connection, topicId);
    const Report questions = QuestionsReport(connection, topicId);
    // The empty row separates the topic summary from the question table, whose header row is
    // appended with it.
    report.sheet.AddRow({});
    AppendSheet(report.sheet, questions.sheet);
    report.title = "统计报告";
    report.format = {"", "统计报告", {10, 10, 40}};
    return report;
}

Report RespondentsReport(TSqliteConnection& connection, std::int64_t topicId) {
    Sheet sheet =
        ParticipationSheet(connection, topicId, {"序号", "用户名", "姓名", "答卷时间", "IP", "总分"},
                           [](const TSqliteTable& rows) -> Sheet::Row {
                               return {rows.FieldAsString("JoinUserID"),
                                       UserText(rows),
                                       StoredTextToPlain(rows.FieldAsString("Name")),
                                       rows.FieldAsString("CreateDate"),
                                       rows.FieldAsString("IP"),
                                       StoredNumberText(rows.FieldAsString("Score"))};
                           });
    return {"用户报告", std::move(sheet), {"", "用户报告", {8, 16, 12, 20, 16, 8}}};
}

Report ScoresReport(TSqliteConnection& connection, std::int64_t topicId) {
    // The same participations as the respondents report, limited to the user and the total.
    Sheet sheet = ParticipationSheet(connection, topicId, {"序号", "用户名", "姓名", "总分"},
                                     [](const TSqliteTable& rows) -> Sheet::Row {
                                         return {rows.FieldAsString("JoinUserID"), UserText(rows),
                                                 StoredTextToPlain(rows.FieldAsString("Name")),
                                                 StoredNumberText(rows.FieldAsString("Score"))};
                                     });
    return {"成绩表格", std::move(sheet), {"", "成绩表格", {8, 16, 12, 8}}};
}

Report QuestionScoresReport(TSqliteConnection& connection, std::int64_t topicId) {
    TTransaction transaction(connection);
    // Questions are ordered by MNo, then SNo, then QuestionID, and column i of each row takes
    // entry i of the stored QuestionScore list.
    const auto questions = connection.GetTable(
        "SELECT q.SNo FROM Question q WHERE q.QuestionnaireID = (SELECT QuestionnaireID FROM Topic WHERE "
        "TopicID = ?) "
        "ORDER BY q.MNo, q.SNo, q.QuestionID",
        {topicId});
    const auto rows = Participations(connection, topicId);
    transaction.Commit();
    Sheet::Row header{"序号", "用户名"};
    for (questions->MoveFirst(); !questions->Eof(); questions->Next()) {
        header.push_back(questions->FieldAsString(0));
    }
    header.push_back("总分");
    // The header holds 序号, 用户名, one SNo per question and 总分, so 3 is subtracted: for 4 questions
    // the header has 7 cells.
    const std::size_t questionCount = header.size() - 3;
    Sheet sheet;
    sheet.AddRow(header);
    for (rows->MoveFirst(); !rows->Eof(); rows->Next()) {
        Sheet::Row row{rows->FieldAsString("JoinUserID"), UserText(*rows)};
        const TSArray scores = ReadList(rows->FieldAsString("QuestionScore"));
        for (std::size_t i = 0; i < questionCount; ++i) {
            // A score list shorter than the question count leaves empty cells; extra entries are
            // ignored.
            row.push_back(i < scores.size() ? StoredNumberText(scores[i]) : "");
        }
        row.push_back(StoredNumberText(rows->FieldAsString("Score")));
        sheet.AddRow(std::move(row));
    }
    std::vector<double> widths{8, 16};
    widths.resize(header.size(), 6);
    return {"各题得分", std::move(sheet), {"", "各题得分", widths}};
}

Report UserReport(TSqliteConnection& connection, std::int64_t userId, std::time_t now) {
    SummarySheet summary;
    // User id 0 gives only the all-users summary under that summary's own title.
    if (userId == 0) {
        BuildAllUsersSheet(connection, summary);
        return SummaryReport(summary);
    }
    BuildUserSheet(connection, userId, now, summary);
    Report report = SummaryReport(summary);
    report.title = "统计报告";
    TTransaction transaction(connection);
    // The LEFT JOIN on Questionnaire supplies each topic's total score; the plain JOIN on Topic
    // leaves out participations whose topic row is gone.
    const auto rows = connection.GetTable(
        "SELECT j.JoinUserID, t.TopicID, t.Title, e.CreateDate, e.IP, e.Score, q.Score AS Total FROM "
        "JoinUser j "
        "JOIN Topic t ON t.TopicID = j.TopicID LEFT JOIN Questionnaire q ON q.QuestionnaireID = "
        "t.QuestionnaireID "
        "LEFT JOIN UserEvaluation e ON e.UserEvaluationID = "
        "(SELECT MIN(UserEvaluationID) FROM UserEvaluation WHERE JoinUserID = j.JoinUserID) "
        "WHERE j.UserID = ? ORDER BY j.JoinUserID",
        {userId});
    transaction.Commit();
    report.sheet.AddRow({});
    report.sheet.AddRow({"序号", "问卷ID", "参加问卷", "答卷时间", "IP", "得分", "总分"});
    for (rows->MoveFirst(); !rows->Eof(); rows->Next()) {
        report.sheet.AddRow({rows->FieldAsString("JoinUserID"), rows->FieldAsString("TopicID"),
                             rows->FieldAsString("Title"), rows->FieldAsString("CreateDate"),
                             rows->FieldAsString("IP"), StoredNumberText(rows->FieldAsString("Score")),
                             StoredNumberText(rows->FieldAsString("Total"))});
    }
    // Seven widths for the seven participation columns; the summary rows above share the first
    // two.
    report.format = {"", "统计报告", {14, 10, 40, 20, 16, 8, 8}};
    return report;
}

}  // namespace core

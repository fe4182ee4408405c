/*
 * Writes a topic's essay answers to a sheet, one row per answer in MarkingSheetHeaders order, and
 * reads such a sheet back into marks. The import first checks the header row, then, inside one
 * immediate transaction, runs CheckTarget and CheckPoints on every row with points, collects a
 * message per faulty cell, and stores through StoreChecked only when no row failed.
 */
#include "core/marking/MarkingSheet.h"

#include "core/AsciiText.h"
#include "core/NumberText.h"
#include "core/SqliteTransaction.h"

namespace core::marking {

namespace {

// These indexes follow the order of MarkingSheetHeaders; export and import both depend on it.
enum Column {
    EvaluationColumn,
    QuestionColumn,
    SnoColumn,
    TitleColumn,
    RespondentColumn,
    TextColumn,
    FullScoreColumn,
    PointsColumn,
    CommentColumn
};

// row is 0-based, so the sheet's third row, index 2, is named with 3.
std::string CellName(std::size_t row, std::size_t column) {
    return ColumnName(column) + std::to_string(row + 1);
}

struct CheckedMark {
    std::int64_t evaluationId;
    std::int64_t questionId;
    double points;
    std::string comment;
};

}  // namespace

const std::vector<std::string>& MarkingSheetHeaders() {
    static const std::vector<std::string> headers{"答卷编号", "题目编号", "题号", "题目", "答题人",
                                                  "回答",     "满分",     "评分", "评语"};
    return headers;
}

Report MarkingReport(MarkStore& store, std::int64_t topicId) {
    Sheet sheet;
    sheet.AddRow(MarkingSheetHeaders());
    for (const MarkItem& item : store.Answers(topicId, {MarkState::All, 0, {}})) {
        sheet.AddRow({std::to_string(item.evaluationId), std::to_string(item.questionId), item.sno,
                      PlainTextOfHtml(item.questionTitle), item.respondent, item.text,
                      FormatNumber(item.fullScore), item.points ? FormatNumber(*item.points) : "",
                      item.comment});
    }
    const std::string title = "待批改答案";
    // Nine widths, one per header column in the same order.
    return {title, std::move(sheet), {"@", title, {10, 10, 6, 40, 14, 60, 6, 6, 30}}};
}

MarkImportResult ImportMarks(MarkStore& store, const Sheet& sheet) {
    MarkImportResult result;
    const std::vector<std::string>& headers = MarkingSheetHeaders();
    for (std::size_t column = 0; column < headers.size(); ++column) {
        // Header cells are compared after trimming; each mismatched column is reported, and then
        // the rows are not read at all.
        if (Trim(sheet.Cell(0, column)) != headers[column]) {
            result.faults.push_back(CellName(0, column) + "：表头应为“" + headers[column] + "”");
        }
    }
    if (!result.faults.empty()) {
        return result;
    }
    std::vector<CheckedMark> marks;
    TSqliteConnection& connection = store.Connection();
    // One immediate transaction from the first check to the last mark: the rows are checked against
    // the evaluations they are stored on.
    TTransaction transaction(connection, TransactionMode::Immediate);
    for (std::size_t row = 1; row < sheet.RowCount(); ++row) {
        const std::string points = Trim(sheet.Cell(row, PointsColumn));
        // A row without points is skipped: its stored mark, if any, is left as it is.
        if (points.empty()) {
            continue;
        }
        const auto evaluationId = ParseInteger(Trim(sheet.Cell(row, EvaluationColumn)));
        // An unreadable or non-positive id is reported without a lookup.
        if (!evaluationId || *evaluationId <= 0) {
            result.faults.push_back(CellName(row, EvaluationColumn) + "：" + UnknownEvaluation);
            continue;
        }
        const auto questionId = ParseInteger(Trim(sheet.Cell(row, QuestionColumn)));
        double fullScore = 0;
        // An unreadable question id is looked up as 0.
        const std::string target = store.CheckTarget(*evaluationId, questionId.value_or(0), &fullScore);
        if (!target.empty()) {
            // UnknownQuestion points at the question id cell; the other messages concern the
            // evaluation and point at its cell.
            const Column cell = target == UnknownQuestion ? QuestionColumn : EvaluationColumn;
            result.faults.push_back(CellName(row, cell) + "：" + target);
            continue;
        }
        if (const std::string fault = CheckPoints(points, fullScore); !fault.empty()) {
            result.faults.push_back(CellName(row, PointsColumn) + "：" + fault);
            continue;
        }
        // The comment goes in untrimmed; StoreChecked trims it.
        marks.push_back({*evaluationId, *questionId, *ReadPoints(points), sheet.Cell(row, CommentColumn)});
    }
    if (!result.faults.empty()) {
        return result;
    }
    // Two rows for the same answer are both stored, the later replacing the earlier, and both
    // count in stored.
    for (const CheckedMark& mark : marks) {
        store.StoreChecked(mark.evaluationId, mark.questionId, mark.points, mark.comment);
    }
    transaction.Commit();
    result.stored = static_cast<int>(marks.size());
    return result;
}

}  // namespace core::marking

/*
 * Keeps hand-given marks on essay answers in SQLite and folds them into each evaluation's stored
 * scores. An evaluation holds its answer texts (SpecialAnswer) and per-question grades
 * (QuestionScore) as lists whose slots follow QuestionOrder, so Answers, Recompute and
 * MarksSectionHtml all index those lists by a question's place in that order. SaveMark runs
 * CheckTarget, then CheckPoints, then StoreChecked, which writes the AnswerMark row and calls
 * Recompute, all inside one immediate transaction; the sheet import calls CheckTarget and
 * StoreChecked itself inside its own transaction. Answers joins a topic's essay questions, marks
 * and evaluations into one flat list for the window and the sheet.
 */
#include "core/marking/MarkStore.h"
#include "core/Gbk.h"

#include <charconv>
#include <cmath>
#include <map>
#include <utility>

#include "core/AsciiText.h"
#include "core/DatabaseSchema.h"
#include "core/DateText.h"
#include "core/Encodings.h"
#include "core/ListText.h"
#include "core/NumberText.h"
#include "core/SqliteTransaction.h"
#include "core/TextEscaping.h"

namespace core::marking {

namespace {

// An essay question: no options, a free-text box and a positive score. Nothing grades its answer,
// so only a mark gives it points.
constexpr const char* EssayCondition =
    "(q.Content IS NULL OR q.Content = '') AND q.SpecialAnswer = 1 AND q.Score > 0";

// The questions of a questionnaire in the order of the stored answer lists.
std::vector<std::int64_t> QuestionOrder(TSqliteConnection& connection, std::int64_t questionnaireId) {
    std::vector<std::int64_t> ids;
    // MarksSectionHtml repeats this ORDER BY and counts rows to find answer slots; the i-th item
    // of an evaluation's lists belongs to the i-th id here, so the orders must stay the same.
    connection.ForEachTableRow(
        "SELECT QuestionID FROM Question WHERE QuestionnaireID = ? ORDER BY MNO, SNO, QuestionID;",
        {questionnaireId}, [&](const TSqliteTable& row) { ids.push_back(row.FieldAsInteger(0)); });
    return ids;
}

}  // namespace

// Trims, then needs from_chars to consume the whole text, which keeps the decimal point a '.' in
// any locale. "2.5" gives 2.5; "2,5" stops at the comma and "3分" at the letter, so both give
// nothing; from_chars takes no leading '+', so "+3" gives nothing; "inf" and "nan" parse but fail
// the isfinite test.
std::optional<double> ReadPoints(const std::string& text) {
    const std::string trimmed = Trim(text);
    double value = 0;
    const char* end = trimmed.data() + trimmed.size();
    const auto [stop, error] = std::from_chars(trimmed.data(), end, value);
    if (trimmed.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

namespace {

// An item that is not a plain number adds 0 to the total rather than stopping the recompute.
double ItemValue(const std::string& item) {
    return ReadPoints(item).value_or(0);
}

}  // namespace

// The checks run empty, unreadable, range, then half-point step, and the first that fails gives
// the message. With a full score of 7.3: "3.5" doubles to 7 and passes, "7.25" doubles to 14.5 and
// is refused, and "7.3" equals the full score and passes although 14.6 is not whole.
std::string CheckPoints(const std::string& text, double fullScore) {
    if (Trim(text).empty()) {
        return "请输入评分";
    }
    const std::optional<double> points = ReadPoints(text);
    if (!points) {
        // The message quotes the text as typed, untrimmed.
        return "评分“" + text + "”不是数字";
    }
    if (*points < 0 || *points > fullScore) {
        return "评分须在 0 到 " + FormatNumber(fullScore) + " 分之间";
    }
    const double halves = *points * 2;
    if (*points != fullScore && halves != std::floor(halves)) {
        return "评分只能是整分或半分";
    }
    return {};
}

// Every store runs AddMarkTable first, so the AnswerMark queries below find their table in an
// older file.
MarkStore::MarkStore(TSqliteConnection& connection) : m_connection(connection) {
    AddMarkTable(m_connection);
}

// Highest TopicID first.
std::vector<MarkTopic> MarkStore::Topics() {
    std::vector<MarkTopic> topics;
    m_connection.ForEachTableRow(
        "SELECT TopicID, Title FROM Topic WHERE MarkByHand = 1 ORDER BY TopicID DESC;", {},
        [&](const TSqliteTable& row) {
            topics.push_back({row.FieldAsInteger(0), row.FieldAsString(1)});
        });
    return topics;
}

bool MarkStore::IsMarkTopic(std::int64_t topicId) {
    return m_connection.GetTableInt("SELECT count(*) FROM Topic WHERE TopicID = ? AND MarkByHand = 1;",
                                    {topicId}) > 0;
}

// Runs four reads in one transaction so the essays, marks and evaluations come from one state of
// the file. The essays are gathered first with each one's slot in the answer lists, then all marks
// of the topic into a map, then each evaluation is walked and paired with every essay it answered;
// so items come in evaluation order and, within one evaluation, in question order.
std::vector<MarkItem> MarkStore::Answers(std::int64_t topicId, const MarkFilter& filter) {
    TTransaction reading(m_connection);
    struct Essay {
        std::size_t index;
        std::int64_t questionId;
        std::string sno;
        std::string title;
        double score;
    };
    std::vector<Essay> essays;
    const std::int64_t questionnaireId = m_connection.GetTableInt(
        "SELECT t.QuestionnaireID FROM Topic t JOIN Questionnaire n ON n.QuestionnaireID = t.QuestionnaireID "
        "WHERE t.TopicID = ? AND t.MarkByHand = 1 AND n.Score > 0;",
        {topicId});
    // A 0 here means the topic is unknown, not marked by hand, or its questionnaire has no
    // positive score, so there is nothing to mark.
    if (questionnaireId == 0) {
        return {};
    }
    const std::vector<std::int64_t> order = QuestionOrder(m_connection, questionnaireId);
    m_connection.ForEachTableRow(
        std::string(
            "SELECT q.QuestionID, q.SNo, q.Title, q.Score FROM Question q WHERE q.QuestionnaireID = ? "
            "AND ") +
            EssayCondition + " ORDER BY q.MNO, q.SNO, q.QuestionID;",
        {questionnaireId}, [&](const TSqliteTable& row) {
            const std::int64_t id = row.FieldAsInteger(0);
            // The question filter is applied while gathering essays, so no later step sees other
            // questions.
            if (filter.questionId != 0 && filter.questionId != id) {
                return;
            }
            // The essay comes from the same questionnaire as order, so its id is found there;
            // index is its slot in the evaluation's SpecialAnswer list.
            std::size_t index = 0;
            while (index < order.size() && order[index] != id) {
                ++index;
            }
            essays.push_back({index, id, row.FieldAsString(1), row.FieldAsString(2), row.FieldAsDouble(3)});
        });
    std::map<std::pair<std::int64_t, std::int64_t>, MarkItem> marks;
    m_connection.ForEachTableRow(
        "SELECT m.UserEvaluationID, m.QuestionID, m.Points, m.Comment, m.AnswerMarkID FROM AnswerMark m "
        "JOIN UserEvaluation e ON e.UserEvaluationID = m.UserEvaluationID JOIN JoinUser j ON j.JoinUserID = "
        "e.JoinUserID WHERE j.TopicID = ?;",
        {topicId}, [&](const TSqliteTable& row) {
            // operator[] adds the entry; a second row for the same (evaluation, question) pair
            // would overwrite the first.
            MarkItem& mark = marks[{row.FieldAsInteger(0), row.FieldAsInteger(1)}];
            mark.points = row.FieldAsDouble(2);
            mark.comment = row.FieldAsString(3);
            mark.markId = row.FieldAsInteger(4);
        });
    std::vector<MarkItem> items;
    m_connection.ForEachTableRow(
        "SELECT e.UserEvaluationID, e.SpecialAnswer, e.CreateDate, j.UserID, u.Username FROM JoinUser j "
        "JOIN UserEvaluation e ON e.JoinUserID = j.JoinUserID LEFT JOIN User u ON u.UserID = j.UserID "
        "WHERE j.TopicID = ? ORDER BY e.UserEvaluationID;",
        {topicId}, [&](const TSqliteTable& row) {
            const std::int64_t userId = row.FieldAsInteger(3);
            // An anonymous respondent (user id 0) shows as 匿名; a user whose name is empty, or
            // whose User row is missing so the LEFT JOIN gives no name, shows as the id: user 42
            // becomes "42".
            std::string respondent = userId == 0 ? "匿名" : StoredTextToPlain(row.FieldAsString(4));
            if (respondent.empty()) {
                respondent = std::to_string(userId);
            }
            // The filter compares this shown name, so a respondent chosen from the presenter's
            // list matches it exactly.
            if (!filter.respondent.empty() && filter.respondent != respondent) {
                return;
            }
            const TSArray texts = ReadList(row.FieldAsString(1));
            for (const Essay& essay : essays) {
                // An essay left blank, or past the end of a shorter list, yields no item, so it is
                // neither listed nor counted by LeftToMark.
                if (essay.index >= texts.size() || texts[essay.index].empty()) {
                    continue;
                }
                MarkItem item;
                item.evaluationId = row.FieldAsInteger(0);
                item.questionId = essay.questionId;
                if (const auto mark = marks.find({item.evaluationId, item.questionId}); mark != marks.end()) {
                    item.points = mark->second.points;
                    item.comment = mark->second.comment;
                    item.markId = mark->second.markId;
                }
                // The state filter needs the mark looked up first; an item counts as marked
                // exactly when a stored row gave it points.
                const bool marked = item.points.has_value();
                if ((filter.state == MarkState::Marked && !marked) ||
                    (filter.state == MarkState::Unmarked && marked)) {
                    continue;
                }
                item.sno = essay.sno;
                item.questionTitle = essay.title;
                item.respondent = respondent;
                item.time = row.FieldAsString(2);
                item.text = StoredTextToPlain(texts[essay.index]);
                item.fullScore = essay.score;
                items.push_back(std::move(item));
            }
        });
    reading.Commit();
    return items;
}

int MarkStore::LeftToMark(std::int64_t topicId) {
    // Counts by building the whole unmarked list of the topic, with no question or respondent
    // filter.
    return static_cast<int>(Answers(topicId, {MarkState::Unmarked, 0, {}}).size());
}

// Checks in order that the evaluation exists, that its topic is marked by hand, and that the
// question is an essay of that topic's questionnaire with a positive questionnaire score; the
// first failure gives its message. On success the question's score goes to fullScore when the
// caller passes a pointer.
std::string MarkStore::CheckTarget(std::int64_t evaluationId, std::int64_t questionId, double* fullScore) {
    const auto topic = m_connection.GetTable(
        "SELECT t.MarkByHand, t.QuestionnaireID FROM UserEvaluation e JOIN JoinUser j ON j.JoinUserID = "
        "e.JoinUserID JOIN Topic t ON t.TopicID = j.TopicID WHERE e.UserEvaluationID = ?;",
        {evaluationId});
    if (topic->Eof()) {
        return UnknownEvaluation;
    }
    if (topic->FieldAsInteger(0) != 1) {
        return NotMarkedByHand;
    }
    const auto question = m_connection.GetTable(
        std::string(
            "SELECT q.Score FROM Question q JOIN Questionnaire n ON n.QuestionnaireID = "
            "q.QuestionnaireID WHERE q.QuestionID = ? AND q.QuestionnaireID = ? AND n.Score > 0 AND ") +
            EssayCondition + ";",
        {questionId, topic->FieldAsInteger(1)});
    if (question->Eof()) {
        return UnknownQuestion;
    }
    if (fullScore != nullptr) {
        *fullScore = question->FieldAsDouble(0);
    }
    return {};
}

// Refuses before writing anything when a check fails. The current mark id is read before the write
// because REPLACE gives the row a new id; comparing it with seenMarkId afterwards tells whether
// another mark was stored since the caller read the answer. Example: the caller read markId 0
// (unmarked), another marker has since stored row 17, so currentMarkId is 17, the new mark still
// replaces it, and the outcome is ChangedUnderYou.
MarkResult MarkStore::SaveMark(std::int64_t evaluationId, std::int64_t questionId, const std::string& points,
                               const std::string& comment, std::int64_t seenMarkId) {
    // Immediate: a second marker (a window in another program, a sheet import) waits instead of
    // writing between the read of the current mark and the recompute.
    TTransaction transaction(m_connection, TransactionMode::Immediate);
    double fullScore = 0;
    if (std::string fault = CheckTarget(evaluationId, questionId, &fullScore); !fault.empty()) {
        return {MarkOutcome::Refused, std::move(fault)};
    }
    if (std::string fault = CheckPoints(points, fullScore); !fault.empty()) {
        return {MarkOutcome::Refused, std::move(fault)};
    }
    const std::int64_t currentMarkId = m_connection.GetTableInt(
        "SELECT AnswerMarkID FROM AnswerMark WHERE UserEvaluationID = ? AND QuestionID = ?;",
        {evaluationId, questionId});
    // CheckPoints returned empty for the same text, so ReadPoints yields a value here.
    StoreChecked(evaluationId, questionId, *ReadPoints(points), comment);
    transaction.Commit();
    if (currentMarkId != seenMarkId) {
        return {MarkOutcome::ChangedUnderYou, ChangedUnderYouMessage};
    }
    return {MarkOutcome::Saved, {}};
}

// Does no checks of its own; callers run CheckTarget and CheckPoints first and own the
// transaction.
void MarkStore::StoreChecked(std::int64_t evaluationId, std::int64_t questionId, double points,
                             const std::string& comment) {
    // REPLACE deletes the earlier row and inserts a new one: the new key tells a marker who read the
    // old mark that it changed.
    m_connection.Execute(
        "INSERT OR REPLACE INTO AnswerMark (UserEvaluationID, QuestionID, Points, Comment, CreateDate) "
        "VALUES (?, ?, ?, ?, ?);",
        {evaluationId, questionId, points, Trim(comment), NowText()});
    Recompute(evaluationId);
}

// Rebuilds QuestionScore from the stored list with each marked question's slot replaced by its
// mark, then sums the items and stores the total after ParticipationTotal. Example with three
// questions, a stored list of "2" and "0" and a mark of 4.5 on the third: the list is padded to
// "2", "0", "0", the third becomes "4.5", and 6.5 goes to ParticipationTotal.
void MarkStore::Recompute(std::int64_t evaluationId) {
    const std::int64_t questionnaireId = m_connection.GetTableInt(
        "SELECT t.QuestionnaireID FROM UserEvaluation e JOIN JoinUser j ON j.JoinUserID = e.JoinUserID JOIN "
        "Topic t ON t.TopicID = j.TopicID WHERE e.UserEvaluationID = ?;",
        {evaluationId});
    const std::vector<std::int64_t> order = QuestionOrder(m_connection, questionnaireId);
    // The automatic grades stay as the post stored them; an essay's item is its mark (0 until marked).
    TSArray items = ReadList(m_connection.GetTableString(
        "SELECT QuestionScore FROM UserEvaluation WHERE UserEvaluationID = ?;", {evaluationId}));
    // resize both pads a short list with "0" and cuts a longer one to the question count, so the
    // rewritten list has exactly one item per question.
    items.resize(order.size(), "0");
    std::map<std::int64_t, double> marks;
    m_connection.ForEachTableRow(
        "SELECT QuestionID, Points FROM AnswerMark WHERE UserEvaluationID = ?;", {evaluationId},
        [&](const TSqliteTable& row) { marks[row.FieldAsInteger(0)] = row.FieldAsDouble(1); });
    double total = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // A mark overrides whatever the stored item held for that slot; marks on questions absent
        // from order are not counted.
        if (const auto mark = marks.find(order[i]); mark != marks.end()) {
            items[i] = FormatNumber(mark->second);
        }
        total += ItemValue(items[i]);
    }
    total = core::ParticipationTotal(total);
    // Score goes in as text, as a post writes it; the FLOAT column stores it as a number.
    m_connection.Execute("UPDATE UserEvaluation SET Score = ?, QuestionScore = ? WHERE UserEvaluationID = ?;",
                         {FormatNumber(total), JoinList(items), evaluationId});
}

// Reads the first evaluation of the participation, then every question of its questionnaire with
// its essay flag and its mark for that evaluation. The loop counter i counts every question row,
// essay or not, in QuestionOrder's order, so it is the slot in the evaluation's answer list; only
// essays with a non-empty answer produce a line.
std::string MarksSectionHtml(TSqliteConnection& connection, std::int64_t joinUserId) {
    TTransaction reading(connection);
    const auto evaluation = connection.GetTable(
        "SELECT e.UserEvaluationID, e.Score, e.SpecialAnswer, t.QuestionnaireID FROM UserEvaluation e JOIN "
        "JoinUser j ON j.JoinUserID = e.JoinUserID JOIN Topic t ON t.TopicID = j.TopicID WHERE j.JoinUserID "
        "= ? "
        "AND t.MarkByHand = 1 ORDER BY e.UserEvaluationID LIMIT 1;",
        {joinUserId});
    // The participation is not in a topic marked by hand, or has no evaluation yet.
    if (evaluation->RowCount() == 0) {
        reading.Commit();
        return {};
    }
    const TSArray texts = ReadList(evaluation->FieldAsString(2));
    // The essay condition is selected as a column, so each row says whether it is an essay (1)
    // while all questions still come through to keep the slot count right.
    const auto questions = connection.GetTable(
        std::string("SELECT q.SNo, ") + EssayCondition +
            " AS Essay, m.Points, m.Comment FROM Question q LEFT JOIN AnswerMark m ON m.QuestionID = "
            "q.QuestionID AND m.UserEvaluationID = ? WHERE q.QuestionnaireID = ? ORDER BY q.MNO, q.SNO, "
            "q.QuestionID;",
        {evaluation->FieldAsInteger(0), evaluation->FieldAsInteger(3)});
    reading.Commit();
    std::string lines;
    questions->MoveFirst();
    for (std::size_t i = 0; !questions->Eof(); questions->Next(), ++i) {
        if (questions->FieldAsInteger(1) != 1 || i >= texts.size() || texts[i].empty()) {
            continue;
        }
        lines += "第 " + HtmlEscape(questions->FieldAsString(0)) + " 题：";
        // A NULL Points means the LEFT JOIN found no mark for this answer.
        if (questions->FieldIsNull(2)) {
            lines += "待批改<br>";
            continue;
        }
        lines += FormatNumber(questions->FieldAsDouble(2)) + " 分";
        if (const std::string comment = questions->FieldAsString(3); !comment.empty()) {
            lines += "　评语：" + HtmlEscape(comment);
        }
        lines += "<br>";
    }
    // No answered essay gives an empty section, even for a topic marked by hand.
    if (lines.empty()) {
        return {};
    }
    // The score is the evaluation's current stored Score, which Recompute keeps up to date,
    // escaped like the marker's texts.
    return "<br><br><b>人工批改</b><br>现在得分：<font color=red><b>" +
           HtmlEscape(evaluation->FieldAsString(1)) + "</b></font><br>" + lines;
}

}  // namespace core::marking

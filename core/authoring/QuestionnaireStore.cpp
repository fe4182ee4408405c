/*
 * Reads and writes questionnaires, parts and questions through one SQLite connection. Each single
 * write runs in its own transaction, through Write, which returns the changes() count, or through
 * Insert, which returns the new row id. The bool methods are true when at least one row changed.
 * The selects, the insert and the update all use the column list QuestionColumns, and
 * QuestionValues builds the parameters in that same order, so all of these must change together.
 */
#include "core/authoring/QuestionnaireStore.h"

#include "core/AsciiText.h"
#include "core/NumberText.h"
#include "core/SqliteTransaction.h"
#include "core/authoring/AuthoringTexts.h"

namespace core::authoring {

namespace {

constexpr const char* QuestionColumns =
    "QuestionTypeID, SpecialAnswer, Title, Intro, Content, Answer, MNO, SNO, Score, SubScore, Required";

// Columns are read by name, so this works for any select that lists QuestionColumns.
TQuestion ReadQuestion(const TSqliteTable& row) {
    TQuestion question;
    question.QuestionTypeID = static_cast<int>(row.FieldAsInteger("QuestionTypeID"));
    question.SpecialAnswer = static_cast<int>(row.FieldAsInteger("SpecialAnswer"));
    question.Title = row.FieldAsString("Title");
    question.Intro = row.FieldAsString("Intro");
    question.Content = row.FieldAsString("Content");
    question.Answer = row.FieldAsString("Answer");
    question.MNO = static_cast<int>(row.FieldAsInteger("MNO"));
    question.SNO = static_cast<int>(row.FieldAsInteger("SNO"));
    question.Score = row.FieldAsDouble("Score");
    question.SubScore = row.FieldAsString("SubScore");
    question.Required = static_cast<int>(row.FieldAsInteger("Required"));
    return question;
}

// The question's values in the order of QuestionColumns, between a leading and a trailing key.
SqlParams QuestionValues(SqlValue first, const TQuestion& q, SqlValue last) {
    return {std::move(first),
            std::int64_t{q.QuestionTypeID},
            std::int64_t{q.SpecialAnswer},
            q.Title,
            q.Intro,
            q.Content,
            q.Answer,
            std::int64_t{q.MNO},
            std::int64_t{q.SNO},
            q.Score,
            q.SubScore,
            std::int64_t{q.Required},
            std::move(last)};
}

}  // namespace

TStoredPart StoredPart(const std::string& title, const std::string& intro) {
    // Trims both texts and turns the intro's line breaks into HTML breaks. The id is 0 because the
    // part is not stored yet.
    return {0, Trim(title), BreaksToHtml(Trim(intro))};
}

std::vector<TNamedId> TQuestionnaireStore::NamedIds(const char* sql) {
    std::vector<TNamedId> items;
    // Expects the id in column 0 and the name in column 1.
    for (auto rows = m_connection.GetTable(sql); !rows->Eof(); rows->Next()) {
        items.push_back({rows->FieldAsInteger(0), rows->FieldAsString(1)});
    }
    return items;
}

std::vector<TNamedId> TQuestionnaireStore::QuestionTypes() {
    return NamedIds("SELECT QuestionTypeID, Name FROM QuestionType;");
}

std::vector<TNamedId> TQuestionnaireStore::TopicTypes() {
    return NamedIds("SELECT TopicTypeID, Name FROM TopicType;");
}

std::int64_t TQuestionnaireStore::Write(const char* sql, const SqlParams& params) {
    TTransaction transaction(m_connection);
    m_connection.Execute(sql, params);
    // changes() is read inside the same transaction right after the statement, so it counts that
    // statement's rows.
    const std::int64_t changed = m_connection.GetTableInt("SELECT changes();");
    transaction.Commit();
    return changed;
}

std::int64_t TQuestionnaireStore::Insert(const std::string& sql, const SqlParams& params) {
    TTransaction transaction(m_connection);
    m_connection.Execute(sql, params);
    // Read right after the insert and before Commit, so it is this insert's row id.
    const std::int64_t key = m_connection.LastInsertRowId();
    transaction.Commit();
    return key;
}

std::int64_t TQuestionnaireStore::InsertQuestionnaire(const TQuestionnaireRow& row) {
    // Unlike UpdateHeader, the texts are stored as given, without trimming.
    return Insert(
        "INSERT INTO Questionnaire (CategoryID, Title, Content, Evaluation, Score, CreateDate) VALUES (?, ?, "
        "?, ?, ?, ?);",
        {row.categoryId, row.title, row.content, row.evaluation, row.score, row.createDate});
}

bool TQuestionnaireStore::UpdateQuestionnaireTexts(std::int64_t questionnaireId, const std::string& content,
                                                   const std::string& evaluation) {
    return Write("UPDATE Questionnaire SET Content = ?, Evaluation = ? WHERE QuestionnaireID = ?;",
                 {content, evaluation, questionnaireId}) > 0;
}

std::optional<TQuestionnaireHeader> TQuestionnaireStore::LoadHeader(std::int64_t questionnaireId) {
    auto row = m_connection.GetTable(
        "SELECT CategoryID, Title, Content, Evaluation, Score FROM Questionnaire WHERE QuestionnaireID = ?;",
        {questionnaireId});
    if (row->Eof()) {
        return std::nullopt;
    }
    // The stored score comes back as text through FormatNumber, in the same form as the typed
    // score field.
    return TQuestionnaireHeader{row->FieldAsInteger(0), row->FieldAsString(1), row->FieldAsString(2),
                                row->FieldAsString(3), FormatNumber(row->FieldAsDouble(4))};
}

bool TQuestionnaireStore::UpdateHeader(std::int64_t questionnaireId, const TQuestionnaireHeader& header,
                                       const std::string& now) {
    // The texts are trimmed and the score is read as a number, 0 when it does not read. CreateDate
    // is overwritten with now on every edit.
    return Write(
               "UPDATE Questionnaire SET CategoryID = ?, Title = ?, Content = ?, Evaluation = ?, Score = ?, "
               "CreateDate = ? WHERE QuestionnaireID = ?;",
               {header.categoryId, Trim(header.title), Trim(header.content), Trim(header.evaluation),
                ReadNumber(header.score).value_or(0), now, questionnaireId}) > 0;
}

bool TQuestionnaireStore::HasRespondents(std::int64_t questionnaireId) {
    // Counts users joined to any topic that uses this questionnaire.
    return m_connection.GetTableInt(
               "SELECT count(*) FROM JoinUser WHERE TopicID IN "
               "(SELECT TopicID FROM Topic WHERE QuestionnaireID = ?);",
               {questionnaireId}) > 0;
}

std::vector<TStoredPart> TQuestionnaireStore::Parts(std::int64_t questionnaireId) {
    std::vector<TStoredPart> parts;
    // Ordered by id, so the editor's ordinals follow creation order.
    auto rows = m_connection.GetTable(
        "SELECT QuestionPartID, Title, Intro FROM QuestionPart WHERE QuestionnaireID = ? ORDER BY "
        "QuestionPartID;",
        {questionnaireId});
    for (; !rows->Eof(); rows->Next()) {
        parts.push_back({rows->FieldAsInteger(0), rows->FieldAsString(1), rows->FieldAsString(2)});
    }
    return parts;
}

std::vector<TQuestionRow> TQuestionnaireStore::QuestionRows(std::int64_t questionnaireId) {
    std::vector<TQuestionRow> questions;
    auto rows = m_connection.GetTable(
        "SELECT q.QuestionID, q.MNO, q.SNO, t.Name, q.Title FROM Question q JOIN QuestionType t "
        "ON q.QuestionTypeID = t.QuestionTypeID WHERE q.QuestionnaireID = ? ORDER BY q.SNO;",
        {questionnaireId});
    for (; !rows->Eof(); rows->Next()) {
        questions.push_back({rows->FieldAsInteger(0), rows->FieldAsInteger(1),
                             static_cast<int>(rows->FieldAsInteger(2)), rows->FieldAsString(3),
                             rows->FieldAsString(4)});
    }
    return questions;
}

std::optional<TStoredPart> TQuestionnaireStore::LoadPart(std::int64_t partId) {
    // An unknown id gives nullopt rather than an error.
    auto row = m_connection.GetTable(
        "SELECT QuestionPartID, Title, Intro FROM QuestionPart WHERE QuestionPartID = ?;", {partId});
    if (row->Eof()) {
        return std::nullopt;
    }
    return TStoredPart{row->FieldAsInteger(0), row->FieldAsString(1), row->FieldAsString(2)};
}

std::int64_t TQuestionnaireStore::InsertPart(std::int64_t questionnaireId, const std::string& title,
                                             const std::string& intro) {
    return Insert("INSERT INTO QuestionPart (QuestionnaireID, Title, Intro) VALUES (?, ?, ?);",
                  {questionnaireId, title, intro});
}

bool TQuestionnaireStore::UpdatePart(std::int64_t partId, const std::string& title,
                                     const std::string& intro) {
    return Write("UPDATE QuestionPart SET Title = ?, Intro = ? WHERE QuestionPartID = ?;",
                 {title, intro, partId}) > 0;
}

bool TQuestionnaireStore::PartHasQuestions(std::int64_t partId) {
    // Counts by MNO alone, across all questionnaires.
    return m_connection.GetTableInt("SELECT count(*) FROM Question WHERE MNO = ?;", {partId}) > 0;
}

bool TQuestionnaireStore::DeletePart(std::int64_t partId) {
    return Write("DELETE FROM QuestionPart WHERE QuestionPartID = ?;", {partId}) > 0;
}

std::optional<TQuestion> TQuestionnaireStore::LoadQuestion(std::int64_t questionId) {
    auto row = m_connection.GetTable(
        std::string("SELECT ") + QuestionColumns + " FROM Question WHERE QuestionID = ?;", {questionId});
    if (row->Eof()) {
        return std::nullopt;
    }
    return ReadQuestion(*row);
}

std::optional<TQuestion> TQuestionnaireStore::LastQuestion(std::int64_t questionnaireId) {
    // Greatest SNO first; among equal SNOs, the highest QuestionID wins.
    auto row = m_connection.GetTable(
        std::string("SELECT ") + QuestionColumns +
            " FROM Question WHERE QuestionnaireID = ? ORDER BY SNO DESC, QuestionID DESC "
            "LIMIT 1;",
        {questionnaireId});
    if (row->Eof()) {
        return std::nullopt;
    }
    return ReadQuestion(*row);
}

std::int64_t TQuestionnaireStore::InsertQuestion(std::int64_t questionnaireId, const TQuestion& stored) {
    // 13 placeholders: the questionnaire id, the 11 question columns, and MaxChoiceCount, which is
    // always 0 here.
    return Insert(std::string("INSERT INTO Question (QuestionnaireID, ") + QuestionColumns +
                      ", MaxChoiceCount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                  QuestionValues(questionnaireId, stored, std::int64_t{0}));
}

bool TQuestionnaireStore::UpdateQuestion(std::int64_t questionId, const TQuestion& stored) {
    // The key is set to itself, so inserts and updates share one value list.
    return Write(
               "UPDATE Question SET QuestionID = ?, QuestionTypeID = ?, SpecialAnswer = ?, Title = ?, Intro "
               "= ?, "
               "Content = ?, Answer = ?, MNO = ?, SNO = ?, Score = ?, SubScore = ?, Required = ? WHERE "
               "QuestionID = ?;",
               QuestionValues(questionId, stored, questionId)) > 0;
}

bool TQuestionnaireStore::DeleteQuestion(std::int64_t questionId) {
    // True only when a row was deleted; the editor removes the list row only in that case.
    return Write("DELETE FROM Question WHERE QuestionID = ?;", {questionId}) > 0;
}

}  // namespace core::authoring

/*
 * Builds the queries and row mappers of the statistics console's lists. Topic and user lists come
 * back as TListQuery values (SQL, parameters, search text and search columns) that the caller runs
 * and pages, and StatsTopicRow and StatsUserRow turn each result row into display columns. The
 * detail lists (a topic's questions and respondents, a user's topics) are read at once through
 * ReadRows inside one transaction. StatsTopicRow reads the aliases of TopicSelect by name, so the
 * select and the mapper must change together.
 */
#include "core/stats/StatsLists.h"
#include "core/Gbk.h"

#include "core/AsciiText.h"
#include "core/QuestionKinds.h"
#include "core/SqliteTransaction.h"

namespace core {

namespace {

// The two subqueries give each topic its question count and its questionnaire's total score. The
// select has no WHERE, so callers append their own filter and order.
constexpr const char* TopicSelect =
    "SELECT t.TopicID AS TopicID, t.TopicTypeID AS TopicTypeID, t.Active AS Active, t.CanRepost AS "
    "CanRepost, "
    "t.MarkByHand AS MarkByHand, t.Title AS Title, t.CreateDate AS CreateDate, t.Note AS Note, "
    "t.Evaluation AS Evaluation, "
    "(SELECT COUNT(*) FROM Question WHERE Question.QuestionnaireID = t.QuestionnaireID) AS QuestionCount, "
    "(SELECT Score FROM Questionnaire WHERE Questionnaire.QuestionnaireID = t.QuestionnaireID) AS Score "
    "FROM Topic t";
// Active topics come first, then the newest by date, and TopicID breaks ties between equal dates.
constexpr const char* TopicOrder = " ORDER BY t.Active DESC, t.CreateDate DESC, t.TopicID DESC";

constexpr const char* UserSelect = "SELECT * FROM User ORDER BY UserID DESC";

// A query with only SQL: no parameters, no search text, no search columns.
TListQuery Plain(std::string sql) {
    TListQuery query;
    query.sql = std::move(sql);
    return query;
}

std::vector<TListRow> ReadRows(TSqliteConnection& connection, std::string_view sql, const SqlParams& params,
                               const RowMapper& mapper) {
    // Every row is mapped while the transaction is open, and Commit comes only after the last row
    // has been mapped.
    TTransaction transaction(connection);
    auto table = connection.GetTable(sql, params);
    std::vector<TListRow> rows;
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        rows.push_back(mapper(*table));
    }
    transaction.Commit();
    return rows;
}

}  // namespace

TListQuery StatsTopicQuery(TopicFilter filter) {
    // All, and any value the cases do not match, fall through to the unfiltered query.
    switch (filter) {
        case TopicFilter::Active:
            return Plain(std::string(TopicSelect) + " WHERE t.Active = 1" + TopicOrder);
        case TopicFilter::Inactive:
            return Plain(std::string(TopicSelect) + " WHERE t.Active = 0" + TopicOrder);
        case TopicFilter::All:
            break;
    }
    return Plain(std::string(TopicSelect) + TopicOrder);
}

TListQuery FindStatsTopicQuery(std::string_view text) {
    TListQuery query = StatsTopicQuery(TopicFilter::All);
    // Trimmed so that spaces around a typed word do not stop it matching; the search is applied to
    // the loaded rows, not to the SQL.
    query.search = Trim(text);
    query.searchColumns = {"Title", "Note", "Evaluation"};
    return query;
}

TListQuery StatsTopicRowQuery(std::int64_t topicId) {
    // No order is added because at most one row can match.
    TListQuery query = Plain(std::string(TopicSelect) + " WHERE t.TopicID = ?");
    query.params.emplace_back(topicId);
    return query;
}

TListRow StatsTopicRow(const TSqliteTable& table) {
    TListRow row;
    row.id = table.FieldAsInteger("TopicID");
    row.columns = {table.FieldAsString("TopicID"),
                   YesNo(table.FieldAsInteger("Active") == 1),
                   YesNo(table.FieldAsInteger("TopicTypeID") != 1),
                   YesNo(table.FieldAsInteger("CanRepost") == 1),
                   YesNo(table.FieldAsInteger("MarkByHand") == 1),
                   table.FieldAsString("Title"),
                   table.FieldAsString("QuestionCount"),
                   table.FieldAsString("Score"),
                   DatePart(table.FieldAsString("CreateDate"))};
    return row;
}

TListQuery StatsUserQuery() {
    return Plain(UserSelect);
}

TListQuery FindStatsUserQuery(std::string_view text) {
    TListQuery query = StatsUserQuery();
    query.search = Trim(text);
    // These include columns that the list does not display (Nickname, MSN, Birthday, Note); SELECT
    // * loads them so they can still be searched.
    query.searchColumns = {"Username", "ID", "Name", "Nickname", "Sex", "Unit", "Address",   "Email",
                           "Phone",    "QQ", "MSN",  "Birthday", "IP",  "Note", "CreateDate"};
    return query;
}

TListRow StatsUserRow(const TSqliteTable& table) {
    TListRow row;
    row.id = table.FieldAsInteger("UserID");
    // Eleven stored columns plus the registration date give the twelve columns listed in the
    // header.
    for (const char* column :
         {"UserID", "UserName", "ID", "Unit", "Name", "Sex", "Address", "EMail", "Phone", "QQ", "IP"}) {
        row.columns.push_back(StoredTextToPlain(table.FieldAsString(column)));
    }
    row.columns.push_back(DatePart(table.FieldAsString("CreateDate")));
    return row;
}

std::vector<TListRow> StatsQuestionRows(TSqliteConnection& connection, std::int64_t topicId) {
    // The questionnaire is found through the topic, and the INNER JOIN leaves out any question
    // whose type has no QuestionType row.
    return ReadRows(
        connection,
        "SELECT q.QuestionID AS QuestionID, q.SNO AS SNO, q.QuestionTypeID AS QuestionTypeID, q.Score AS "
        "Score, "
        "q.SubScore AS SubScore, t.Name AS Name, q.Title AS Title FROM Question q INNER JOIN QuestionType t "
        "ON q.QuestionTypeID = t.QuestionTypeID WHERE q.QuestionnaireID = "
        "(SELECT QuestionnaireID FROM Topic WHERE TopicID = ?) ORDER BY q.SNO",
        {topicId}, [](const TSqliteTable& table) {
            TListRow row;
            row.id = table.FieldAsInteger("QuestionID");
            row.columns = {table.FieldAsString("QuestionID"), table.FieldAsString("SNO"),
                           table.FieldAsString("Name"),
                           QuestionScoreText(QuestionTypeCode(table.FieldAsInteger("QuestionTypeID")),
                                             table.FieldAsString("Score"), table.FieldAsString("SubScore")),
                           table.FieldAsString("Title")};
            return row;
        });
}

std::vector<TListRow> StatsRespondentRows(TSqliteConnection& connection, std::int64_t topicId) {
    return ReadRows(
        connection,
        "SELECT j.JoinUserID AS JoinUserID, j.UserID AS UserID, u.UserName AS UserName FROM JoinUser j "
        "LEFT JOIN User u ON j.UserID = u.UserID WHERE j.TopicID = ? ORDER BY j.JoinUserID DESC",
        {topicId}, [](const TSqliteTable& table) {
            TListRow row;
            row.id = table.FieldAsInteger("JoinUserID");
            // UserID 0 marks an anonymous participation; it is shown as 匿名 instead of a user name.
            const bool anonymous = table.FieldAsInteger("UserID") == 0;
            row.columns = {table.FieldAsString("JoinUserID"),
                           anonymous ? std::string("匿名") : table.FieldAsString("UserName")};
            return row;
        });
}

std::vector<TListRow> StatsUserTopicRows(TSqliteConnection& connection, std::int64_t userId) {
    // The INNER JOIN on Topic leaves out participations whose topic row no longer exists.
    return ReadRows(
        connection,
        "SELECT j.JoinUserID AS JoinUserID, t.TopicID AS TopicID, t.Active AS Active, t.Title AS Title, "
        "t.CreateDate AS CreateDate, "
        "(SELECT COUNT(*) FROM Question WHERE Question.QuestionnaireID = t.QuestionnaireID) AS "
        "QuestionCount, "
        "(SELECT Score FROM Questionnaire WHERE Questionnaire.QuestionnaireID = t.QuestionnaireID) AS Score "
        "FROM JoinUser j INNER JOIN Topic t ON j.TopicID = t.TopicID WHERE j.UserID = ? "
        "ORDER BY j.JoinUserID DESC",
        {userId}, [](const TSqliteTable& table) {
            TListRow row;
            row.id = table.FieldAsInteger("JoinUserID");
            row.columns = {table.FieldAsString("JoinUserID"),          table.FieldAsString("TopicID"),
                           YesNo(table.FieldAsInteger("Active") == 1), table.FieldAsString("Title"),
                           table.FieldAsString("QuestionCount"),       table.FieldAsString("Score"),
                           DatePart(table.FieldAsString("CreateDate"))};
            return row;
        });
}

}  // namespace core

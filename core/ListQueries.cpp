/*
 * Builds the list queries and row mappers for questionnaires and topics, and the category
 * selector's entries. Text searches are not put into the SQL. They go into the query's search and
 * searchColumns, to be matched against the loaded rows. Questionnaire SQL adds its WHERE clause
 * between the select and the fixed order.
 */
#include "core/ListQueries.h"

#include <map>
#include <set>

#include "core/AsciiText.h"

namespace core {

namespace {

// QuestionCount comes from a correlated subquery, one count per questionnaire row. The inner join
// drops questionnaires whose category does not exist.
constexpr const char* QuestionnaireSelect =
    "SELECT q.QuestionnaireID AS QuestionnaireID, c.Name AS CategoryName, q.Title AS Title, "
    "(SELECT COUNT(*) FROM Question WHERE Question.QuestionnaireID = q.QuestionnaireID) AS QuestionCount, "
    "q.Score AS Score, q.CreateDate AS CreateDate, q.Content AS Content, q.Evaluation AS Evaluation "
    "FROM Questionnaire q INNER JOIN Category c ON q.CategoryID = c.CategoryID";
// The ID tie-break keeps the order stable among rows with the same CreateDate.
constexpr const char* QuestionnaireOrder = " ORDER BY q.CreateDate DESC, q.QuestionnaireID DESC";

constexpr const char* TopicSelect =
    "SELECT TopicID, TopicTypeID, Active, CanRepost, MarkByHand, CreateDate, Title, Note, Evaluation, "
    "StartDate, EndDate FROM Topic";
constexpr const char* TopicOrder = " ORDER BY Active DESC, CreateDate DESC, TopicID DESC";

TListQuery Plain(std::string sql) {
    TListQuery query;
    query.sql = std::move(sql);
    return query;
}

}  // namespace

TListQuery DefaultQuestionnaireQuery() {
    return Plain(std::string(QuestionnaireSelect) + QuestionnaireOrder);
}

TListQuery FindQuestionnaireQuery(std::int64_t categoryId, std::string_view text) {
    TListQuery query = Plain(QuestionnaireSelect);
    std::string conditions;
    // Only a non-zero category adds a condition and a bound value. With no condition the SQL has
    // no WHERE at all.
    if (categoryId != 0) {
        conditions = "q.CategoryID = ?";
        query.params.emplace_back(categoryId);
    }
    query.search = Trim(text);
    query.searchColumns = {"Title", "Content", "Evaluation"};
    if (!conditions.empty()) {
        query.sql += " WHERE " + conditions;
    }
    query.sql += QuestionnaireOrder;
    return query;
}

TListQuery DefaultTopicQuery() {
    return Plain(std::string(TopicSelect) + TopicOrder);
}

TListQuery FilterTopicQuery(TopicFilter filter) {
    // TopicFilter::All, and any value outside the three cases, falls through to the default
    // unfiltered query.
    switch (filter) {
        case TopicFilter::Active:
            return Plain(std::string(TopicSelect) + " WHERE Active = 1" + TopicOrder);
        case TopicFilter::Inactive:
            return Plain(std::string(TopicSelect) + " WHERE Active = 0" + TopicOrder);
        case TopicFilter::All:
            break;
    }
    return DefaultTopicQuery();
}

TListQuery TopicRowQuery(std::int64_t topicId) {
    TListQuery query = Plain(std::string(TopicSelect) + " WHERE TopicID = ?");
    query.params.emplace_back(topicId);
    return query;
}

TListQuery QuestionnaireRowQuery(std::int64_t questionnaireId) {
    TListQuery query = Plain(std::string(QuestionnaireSelect) + " WHERE q.QuestionnaireID = ?");
    query.params.emplace_back(questionnaireId);
    return query;
}

TListQuery FindTopicQuery(std::string_view text) {
    TListQuery query = DefaultTopicQuery();
    query.search = Trim(text);
    query.searchColumns = {"Title", "Note", "Evaluation"};
    return query;
}

std::vector<TCategoryEntry> LoadCategoryEntries(TSqliteDB& db) {
    // The first entry, with category 0, is always present, even when the query fails or returns no
    // rows.
    std::vector<TCategoryEntry> entries{{"全部类别", 0}};
    // One query in database order; children are grouped by parent keeping that order.
    auto table = db.Query("SELECT CategoryID, ParentID, Name FROM Category");
    if (!table) {
        return entries;
    }
    struct Node {
        std::int64_t id;
        std::string name;
    };
    std::map<std::int64_t, std::vector<Node>> children;
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        // Children are keyed by ParentID, so key 0 holds the top-level categories.
        children[table->FieldAsInteger(1)].push_back({table->FieldAsInteger(0), table->FieldAsString(2)});
    }
    std::set<std::int64_t> visited;
    auto addTree = [&](auto&& self, std::int64_t parentId, int level) -> void {
        const auto found = children.find(parentId);
        if (found == children.end()) {
            return;
        }
        for (const Node& node : found->second) {
            // A category already listed is skipped. This cuts a parent loop and also keeps an ID
            // that appears twice from being listed again.
            if (!visited.insert(node.id).second) {
                continue;
            }
            std::string text;
            for (int i = 0; i < level; ++i) {
                // One "·" per level, so a category two levels below the top shows as "··Name".
                text += "·";
            }
            entries.push_back({text + node.name, node.id});
            self(self, node.id, level + 1);
        }
    };
    // The walk starts only from parent 0. A category whose parent chain never reaches 0 is not
    // listed.
    addTree(addTree, 0, 0);
    return entries;
}

const char* YesNo(bool value) {
    return value ? "是" : "否";
}

std::string DatePart(std::string_view stored) {
    // substr takes bytes, which are the same as characters for an ASCII date, and a shorter stored
    // text is taken whole.
    return Trim(stored.substr(0, 10));
}

TListRow TopicRow(const TSqliteTable& table) {
    TListRow row;
    row.id = table.FieldAsInteger("TopicID");
    const bool active = table.FieldAsInteger("Active") == 1;
    row.checked = active;
    row.columns = {table.FieldAsString("TopicID"),
                   YesNo(active),
                   YesNo(table.FieldAsInteger("TopicTypeID") != 1),
                   YesNo(table.FieldAsInteger("CanRepost") == 1),
                   YesNo(table.FieldAsInteger("MarkByHand") == 1),
                   table.FieldAsString("Title"),
                   DatePart(table.FieldAsString("CreateDate")),
                   Trim(table.FieldAsString("StartDate")),
                   Trim(table.FieldAsString("EndDate"))};
    return row;
}

TListRow QuestionnaireRow(const TSqliteTable& table) {
    TListRow row;
    row.id = table.FieldAsInteger("QuestionnaireID");
    row.columns = {table.FieldAsString("QuestionnaireID"), table.FieldAsString("CategoryName"),
                   table.FieldAsString("Title"),           table.FieldAsString("QuestionCount"),
                   table.FieldAsString("Score"),           DatePart(table.FieldAsString("CreateDate"))};
    return row;
}

}  // namespace core

#pragma once
// The queries of the console's two lists, the category selector's entries and what each list row
// shows. Search texts are bound as values, never written into the SQL.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/ListQuery.h"
#include "core/SqliteDB.h"
#include "core/SqliteTable.h"

namespace console {

enum class TopicFilter { All, Active, Inactive };

TListQuery DefaultQuestionnaireQuery();
// categoryId 0 means every category; a blank text means no search. The text matches anywhere in
// Title, Content or Evaluation; "%" and "_" typed by the administrator act as wildcards.
TListQuery FindQuestionnaireQuery(std::int64_t categoryId, std::string_view text);

TListQuery DefaultTopicQuery();
TListQuery FilterTopicQuery(TopicFilter filter);
// The text matches anywhere in Title, Note or Evaluation; a blank text gives every topic.
TListQuery FindTopicQuery(std::string_view text);

struct TCategoryEntry {
    std::string text;
    std::int64_t categoryId = 0;
};

// "全部类别" (0), then every top-level category followed by its descendants depth first, each
// below the top level preceded by one "·" per level. A parent chain that loops is cut where it
// comes back. Nothing but "全部类别" when the query fails (logged).
std::vector<TCategoryEntry> LoadCategoryEntries(core::TSqliteDB& db);

// The texts of a row in column order, from the table's current row.
struct TTopicRow {
    std::int64_t topicId = 0;
    bool active = false;
    std::vector<std::string> columns;  // 序号, 激活, 验证, 重做, 手批, 问卷标题, 上线日期
};
TTopicRow TopicRow(const core::TSqliteTable& table);

struct TQuestionnaireRow {
    std::int64_t questionnaireId = 0;
    std::vector<std::string> columns;  // 序号, 类别, 问卷标题, 题数, 总分, 创建日期
};
TQuestionnaireRow QuestionnaireRow(const core::TSqliteTable& table);

// "是" / "否".
const char* YesNo(bool value);
// The first ten characters of a stored date ("yyyy-mm-dd"), trimmed.
std::string DatePart(std::string_view stored);

}  // namespace console

#pragma once
// The queries of the console's two lists, the category selector's entries and what each list row
// shows. Search texts are bound as values, never written into the SQL.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ListQuery.h"
#include "core/ListRow.h"
#include "core/SqliteDB.h"
#include "core/SqliteTable.h"

namespace core {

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
std::vector<TCategoryEntry> LoadCategoryEntries(TSqliteDB& db);

// The row mappers of the two lists. Topic columns: 序号, 激活, 验证, 重做, 手批, 问卷标题, 上线日期,
// 开始时间, 结束时间 (empty for no limit), checked exactly when Active is 1. Questionnaire columns: 序号,
// 类别, 问卷标题, 题数, 总分, 创建日期.
TListRow TopicRow(const TSqliteTable& table);
TListRow QuestionnaireRow(const TSqliteTable& table);

// One row of each list by its key, for re-reading a row an editor saved.
TListQuery TopicRowQuery(std::int64_t topicId);
TListQuery QuestionnaireRowQuery(std::int64_t questionnaireId);

// "是" / "否".
const char* YesNo(bool value);
// The first ten characters of a stored date ("yyyy-mm-dd"), trimmed.
std::string DatePart(std::string_view stored);

}  // namespace core

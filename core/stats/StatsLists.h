#pragma once
// The lists of the statistics console: topics and users (paged), and the details of a selected
// topic (its questions and respondents) or user (the topics taken). Search texts are applied to
// the loaded rows as LIKE would (see TListQuery), never written into the SQL.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/ListQueries.h"
#include "core/ListQuery.h"
#include "core/ListRow.h"
#include "core/SqliteConnection.h"

namespace core {

// Topic columns: 序号, 上线, 验证, 重做, 手批, 问卷标题, 题数, 总分, 上线日期.
TListQuery StatsTopicQuery(TopicFilter filter);
// The text matches anywhere in Title, Note or Evaluation; blank gives every topic.
TListQuery FindStatsTopicQuery(std::string_view text);
TListRow StatsTopicRow(const TSqliteTable& table);
// The one topic, for refreshing its row after the topic editor saved it.
TListQuery StatsTopicRowQuery(std::int64_t topicId);

// User columns: 序号, 用户, 编号, 单位, 姓名, 性别, 地址, EMail, 电话, QQ, IP, 注册日期.
TListQuery StatsUserQuery();
// The text matches anywhere in 15 of the user's columns; blank gives every user.
TListQuery FindStatsUserQuery(std::string_view text);
TListRow StatsUserRow(const TSqliteTable& table);

// Each reads in one read transaction (holding the connection's request lock) and throws on a
// database error.
// Questions of the topic's questionnaire by SNO: 序号, 题号, 题型, 分值, 题目.
std::vector<TListRow> StatsQuestionRows(TSqliteConnection& connection, std::int64_t topicId);
// Participations of the topic, newest first: 序号 (JoinUserID), 用户 (or "匿名").
std::vector<TListRow> StatsRespondentRows(TSqliteConnection& connection, std::int64_t topicId);
// Topics the user took part in, newest first: 序号 (JoinUserID), 问卷ID, 激活, 参加问卷, 题数, 总分,
// 上线日期.
std::vector<TListRow> StatsUserTopicRows(TSqliteConnection& connection, std::int64_t userId);

}  // namespace core

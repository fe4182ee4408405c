#pragma once
// The reports that leave the program as workbooks: summary sheets, per-question counts,
// respondents, scores and per-question scores of a topic, and a user's report. The desktop
// windows open them in the sheet editor; the headless program writes them to a file.

#include <cstdint>
#include <ctime>
#include <string>

#include "core/SqliteConnection.h"
#include "core/sheet/Report.h"
#include "core/stats/GlobalStatistics.h"

namespace core {

// Each builder reads in one read transaction per part and throws on a database error; the
// topic and user must exist (see TopicExists, UserExists).
Report ServerSheetReport(TSqliteConnection& connection, const ServerState& server);
Report TopicSheetReport(TSqliteConnection& connection, std::int64_t topicId);
// Per question: number, type, title, the count of every choice letter, then the classes.
Report QuestionsReport(TSqliteConnection& connection, std::int64_t topicId);
// The topic's summary sheet, an empty row, then the questions report.
Report TopicStatisticsReport(TSqliteConnection& connection, std::int64_t topicId);
// One row per participation: number, user name, name, time, address, total.
Report RespondentsReport(TSqliteConnection& connection, std::int64_t topicId);
// One row per participation with its total.
Report ScoresReport(TSqliteConnection& connection, std::int64_t topicId);
// One row per participation with the score of every question and the total.
Report QuestionScoresReport(TSqliteConnection& connection, std::int64_t topicId);
// userId 0: the all-users sheet. Otherwise the user's sheet, an empty row, one row per
// participation.
Report UserReport(TSqliteConnection& connection, std::int64_t userId, std::time_t now);

}  // namespace core

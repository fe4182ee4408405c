#pragma once
// Every report the program makes, in one list: the `--report` command, its help text and the
// statistics console's menus all walk it. A new report is one row here plus its builder.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SqliteConnection.h"
#include "core/stats/GlobalStatistics.h"
#include "core/stats/StatsReports.h"

namespace core {

// What a report is about. A user report without a user covers all users.
enum class ReportSubject { Server, Topic, User };

// What a builder is given; `id` is the topic or user (0: none), `server` is asked only by the
// server report, since finding out whether a service runs has a cost.
struct ReportRequest {
    TSqliteConnection& connection;
    std::int64_t id = 0;
    std::time_t now = 0;
    std::function<ServerState()> server;
};

struct ReportKind {
    std::string_view name;     // for `--report NAME`; empty: the console's menu only
    std::string_view caption;  // the console's menu entry; empty: the command only
    ReportSubject subject;
    Report (*build)(const ReportRequest& request);
};

// In the order of the help text and of the console's menus.
const std::vector<ReportKind>& ReportCatalogue();

// The kind with this command name, or null.
const ReportKind* FindReport(std::string_view name);

// The command names, all or those of one subject, joined by ", " and by `last` before the last
// one: ReportNames(" or ") gives "a, b or c".
std::string ReportNames(std::string_view last);
std::string ReportNames(ReportSubject subject, std::string_view last);

// The kinds the console offers in the menu of its topic or user list, in order.
std::vector<const ReportKind*> MenuReports(ReportSubject subject);

}  // namespace core

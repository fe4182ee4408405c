#pragma once
// The decisions of the statistics console, without widgets: what its two menus offer for the
// selection, which summary sheet or report an entry opens, and what a failed report tells. The
// window shows what it is asked through the view.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/DatabaseHost.h"
#include "core/ListQueries.h"
#include "core/LogFile.h"
#include "core/stats/ReportCatalogue.h"

namespace core {

class IStatsView {
public:
    virtual ~IStatsView() = default;
    // The row selected in the topic list or in the user list.
    virtual std::optional<std::int64_t> SelectedTopic() const = 0;
    virtual std::optional<std::int64_t> SelectedUser() const = 0;
    // The summary sheet window ("全局统计") of a topic or user; id 0: of the server, of all users.
    virtual void OpenSummarySheet(ReportSubject subject, std::int64_t id) = 0;
    // A report in the sheet editor.
    virtual void OpenReport(const Report& report) = 0;
    virtual void ShowError(const std::string& text) = 0;
};

// A list's menu as it opens.
struct StatsMenu {
    std::string sheetCaption;                // the "全局统计" entry, named after what it opens
    std::vector<const ReportKind*> reports;  // the report entries, in order
    bool reportsVisible = false;             // a report needs a selected row
};

class TStatsPresenter {
public:
    TStatsPresenter(TDatabaseHost& database, TLogFile& log, Clock clock, std::function<ServerState()> server,
                    IStatsView& view);

    // subject: Topic for the topic list's menu, User for the user list's.
    StatsMenu Menu(ReportSubject subject) const;
    // "全局统计": the sheet of the selected row, without one that of the server or of all users.
    void OpenSummarySheet(ReportSubject subject);
    // A catalogued report of the selected topic or user; nothing without a selection or a database.
    // A failed build is logged and told, and opens nothing.
    void RunReport(const ReportKind& kind);

    // The entries of the topic filter box: 全部问卷, 上线问卷, 下线问卷.
    static TopicFilter FilterAt(int index);

private:
    std::optional<std::int64_t> Selected(ReportSubject subject) const;

    TDatabaseHost& m_database;
    TLogFile& m_log;
    Clock m_clock;
    std::function<ServerState()> m_server;
    IStatsView& m_view;
};

}  // namespace core

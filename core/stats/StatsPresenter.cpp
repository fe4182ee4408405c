/*
 * Turns the console's menu and report actions into calls on the view. The selection is asked of
 * the view each time and never stored, so menus always follow the current row. RunReport builds a
 * ReportRequest from the open database, the clock and the server callback; when a builder throws,
 * the error is logged and shown and no report opens.
 */
#include "core/stats/StatsPresenter.h"

#include <algorithm>

namespace core {

TStatsPresenter::TStatsPresenter(TDatabaseHost& database, TLogFile& log, Clock clock,
                                 std::function<ServerState()> server, IStatsView& view)
    : m_database(database),
      m_log(log),
      m_clock(std::move(clock)),
      m_server(std::move(server)),
      m_view(view) {}

std::optional<std::int64_t> TStatsPresenter::Selected(ReportSubject subject) const {
    // Only topics and users have a selectable row; Server, and any value the cases do not match,
    // give no selection.
    switch (subject) {
        case ReportSubject::Topic:
            return m_view.SelectedTopic();
        case ReportSubject::User:
            return m_view.SelectedUser();
        case ReportSubject::Server:
            break;
    }
    return std::nullopt;
}

StatsMenu TStatsPresenter::Menu(ReportSubject subject) const {
    const bool selected = Selected(subject).has_value();
    StatsMenu menu;
    if (subject == ReportSubject::Topic) {
        // The topic list's entry opens the topic sheet when a row is selected and the server sheet
        // otherwise; the user list's entry opens a user's details or the all-users sheet.
        menu.sheetCaption = selected ? "问卷统计" : "服务器统计";
    } else {
        menu.sheetCaption = selected ? "用户资料" : "用户统计";
    }
    menu.reports = MenuReports(subject);
    menu.reportsVisible = selected;
    return menu;
}

void TStatsPresenter::OpenSummarySheet(ReportSubject subject) {
    // No selection gives id 0, which the view takes to mean the server or all users.
    m_view.OpenSummarySheet(subject, Selected(subject).value_or(0));
}

void TStatsPresenter::RunReport(const ReportKind& kind) {
    // A server report has no row to wait for; the others report on the selected one.
    const std::optional<std::int64_t> id =
        kind.subject == ReportSubject::Server ? std::optional<std::int64_t>(0) : Selected(kind.subject);
    if (!id || !m_database.IsOpen()) {
        return;
    }
    Report report;
    try {
        // m_server is passed as the callback itself, so the service is probed only if the server
        // builder calls it.
        report = kind.build({m_database.Db().Connection(), *id, m_clock(), m_server});
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        m_view.ShowError(std::string("报告未能生成：") + error.what());
        return;
    }
    m_view.OpenReport(report);
}

TopicFilter TStatsPresenter::FilterAt(int index) {
    static constexpr TopicFilter filters[] = {TopicFilter::All, TopicFilter::Active, TopicFilter::Inactive};
    // Out-of-range indexes are clamped: -1 gives All and 5 gives Inactive.
    return filters[std::clamp(index, 0, 2)];
}

}  // namespace core

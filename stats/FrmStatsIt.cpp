/*
 * Builds the "全局统计" sheet for the topic list. Topic number 0 selects the server sheet and any
 * other number selects that topic's sheet. TSummarySheetForm runs the returned builder once, when
 * the window is first shown.
 */
#include "stats/FrmStatsIt.h"

namespace stats {

TfrmStatsIt::TfrmStatsIt(ui::TWindowContext& context, std::function<core::ServerState()> serverState,
                         std::int64_t topicId, QWidget* parent)
    : TSummarySheetForm(context, QSize(634, 316), parent),
      m_serverState(std::move(serverState)),
      m_topicId(topicId) {}

TSummarySheetForm::Builder TfrmStatsIt::SheetBuilder() {
    if (m_topicId == 0) {
        return [this](core::TSqliteConnection& connection, core::SummarySheet& sheet) {
            // The server state is read when the builder runs, not when the window is created. If
            // no callback was given, an empty ServerState is passed.
            core::BuildServerSheet(connection, m_serverState ? m_serverState() : core::ServerState{}, sheet);
        };
    }
    return [id = m_topicId](core::TSqliteConnection& connection, core::SummarySheet& sheet) {
        core::BuildTopicSheet(connection, id, sheet);
    };
}

}  // namespace stats

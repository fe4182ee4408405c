#include "stats/FrmStatsIt.h"

namespace stats {

TfrmStatsIt::TfrmStatsIt(ui::TWindowContext& context, std::function<core::ServerState()> serverState,
                         QWidget* parent)
    : TSummarySheetForm(context, QSize(634, 316), parent), m_serverState(std::move(serverState)) {}

TSummarySheetForm::Builder TfrmStatsIt::SheetBuilder() {
    if (topicId == "0") {
        return [this](core::TSqliteConnection& connection, core::SummarySheet& sheet) {
            core::BuildServerSheet(connection, m_serverState ? m_serverState() : core::ServerState{}, sheet);
        };
    }
    return [id = std::stoll(topicId)](core::TSqliteConnection& connection, core::SummarySheet& sheet) {
        core::BuildTopicSheet(connection, id, sheet);
    };
}

}  // namespace stats

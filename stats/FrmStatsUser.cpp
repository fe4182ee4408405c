#include "stats/FrmStatsUser.h"

#include "core/stats/UserStatistics.h"

namespace stats {

TfrmStatsUser::TfrmStatsUser(ui::TWindowContext& context, QWidget* parent)
    : TSummarySheetForm(context, QSize(584, 316), parent) {}

TSummarySheetForm::Builder TfrmStatsUser::SheetBuilder() {
    if (userId == "0") {
        return [](core::TSqliteConnection& connection, core::SummarySheet& sheet) {
            core::BuildAllUsersSheet(connection, sheet);
        };
    }
    return [this, id = std::stoll(userId)](core::TSqliteConnection& connection, core::SummarySheet& sheet) {
        core::BuildUserSheet(connection, id, m_context.clock(), sheet);
    };
}

}  // namespace stats

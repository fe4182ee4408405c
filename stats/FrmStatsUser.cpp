/*
 * Builds the "全局统计" sheet for the user list. User number 0 selects the sheet of all users and any
 * other number selects that user's sheet.
 */
#include "stats/FrmStatsUser.h"

#include "core/stats/UserStatistics.h"

namespace stats {

TfrmStatsUser::TfrmStatsUser(ui::TWindowContext& context, std::int64_t userId, QWidget* parent)
    : TSummarySheetForm(context, QSize(584, 316), parent), m_userId(userId) {}

TSummarySheetForm::Builder TfrmStatsUser::SheetBuilder() {
    if (m_userId == 0) {
        return [](core::TSqliteConnection& connection, core::SummarySheet& sheet) {
            core::BuildAllUsersSheet(connection, sheet);
        };
    }
    // Captures this because the clock is taken from m_context when the builder runs.
    return [this, id = m_userId](core::TSqliteConnection& connection, core::SummarySheet& sheet) {
        core::BuildUserSheet(connection, id, m_context.clock(), sheet);
    };
}

}  // namespace stats

#pragma once
// "全局统计" of the user list: the all-users sheet (user number "0") or the sheet of one user.

#include <cstdint>

#include "stats/SummarySheetForm.h"

namespace stats {

class TfrmStatsUser : public TSummarySheetForm {
    Q_OBJECT
public:
    // userId 0: the sheet of all users.
    TfrmStatsUser(ui::TWindowContext& context, std::int64_t userId, QWidget* parent = nullptr);

protected:
    Builder SheetBuilder() override;

private:
    std::int64_t m_userId;
};

}  // namespace stats

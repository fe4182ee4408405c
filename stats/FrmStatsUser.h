#pragma once
// "全局统计" of the user list: the all-users sheet (user number "0") or the sheet of one user.

#include <string>

#include "stats/SummarySheetForm.h"

namespace stats {

class TfrmStatsUser : public TSummarySheetForm {
    Q_OBJECT
public:
    explicit TfrmStatsUser(ui::TWindowContext& context, QWidget* parent = nullptr);

    std::string userId = "0";

protected:
    Builder SheetBuilder() override;
};

}  // namespace stats

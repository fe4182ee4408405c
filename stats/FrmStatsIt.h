#pragma once
// "全局统计" of the topic list: the server sheet (topic number "0") or the sheet of one topic.

#include <functional>
#include <string>

#include "core/stats/GlobalStatistics.h"
#include "stats/SummarySheetForm.h"

namespace stats {

class TfrmStatsIt : public TSummarySheetForm {
    Q_OBJECT
public:
    // serverState tells the server sheet the service's address, port, template and state.
    TfrmStatsIt(ui::TWindowContext& context, std::function<core::ServerState()> serverState,
                QWidget* parent = nullptr);

    std::string topicId = "0";

protected:
    Builder SheetBuilder() override;

private:
    std::function<core::ServerState()> m_serverState;
};

}  // namespace stats

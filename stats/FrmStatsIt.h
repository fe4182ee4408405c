#pragma once
// "全局统计" of the topic list: the server sheet (topic number "0") or the sheet of one topic.

#include <cstdint>
#include <functional>

#include "core/stats/GlobalStatistics.h"
#include "stats/SummarySheetForm.h"

namespace stats {

class TfrmStatsIt : public TSummarySheetForm {
    Q_OBJECT
public:
    // serverState tells the server sheet the service's address, port, template and state;
    // topicId 0: the server sheet.
    TfrmStatsIt(ui::TWindowContext& context, std::function<core::ServerState()> serverState,
                std::int64_t topicId, QWidget* parent = nullptr);

protected:
    Builder SheetBuilder() override;

private:
    std::function<core::ServerState()> m_serverState;
    std::int64_t m_topicId;
};

}  // namespace stats

#pragma once
// The data module: one data set per table definition, which the table browsers show and edit,
// opened and closed together (the maintenance actions close it around their work on the
// database file).

#include <array>
#include <memory>

#include "admin/DataSetModel.h"

namespace admin {

class TdmMain {
public:
    explicit TdmMain(TDataSetHost host);

    // Opens every data set; a failure is logged, every data set closed again, and false returned.
    bool OpenData();
    void CloseData();
    void SetDatasetsActive(bool active);

    TDataSetModel& DataSet(core::admin::TDataSet dataSet) const;
    // Reads the data set again when it is open.
    void RefreshIfOpen(core::admin::TDataSet dataSet);
    const TDataSetHost& Host() const { return m_host; }

private:
    TDataSetHost m_host;
    std::array<std::unique_ptr<TDataSetModel>, core::admin::DataSetCount> m_dataSets;
};

}  // namespace admin

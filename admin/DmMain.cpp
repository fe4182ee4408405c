/*
 * Owns one TDataSetModel per table definition, kept in an array indexed by the definition's
 * data-set number, all sharing one host. OpenData opens them in turn. On the first failure it
 * closes them all, tries to log the error and returns false. CloseData closes every model.
 */
#include "admin/DmMain.h"

namespace admin {

TdmMain::TdmMain(TDataSetHost host) : m_host(std::move(host)) {
    for (const auto& definition : core::admin::Definitions()) {
        // at() throws if a definition's data-set number lies beyond the array.
        m_dataSets.at(static_cast<std::size_t>(definition.dataSet)) =
            std::make_unique<TDataSetModel>(m_host, definition.dataSet);
    }
}

bool TdmMain::OpenData() {
    try {
        SetDatasetsActive(true);
        return true;
    } catch (const std::exception& error) {
        CloseData();
        try {
            m_host.database().Log().Log(error.what());
        } catch (const std::exception&) {
            // No database to log into: the grids stay empty, which says as much.
        }
        return false;
    }
}

void TdmMain::CloseData() {
    SetDatasetsActive(false);
}

void TdmMain::SetDatasetsActive(bool active) {
    for (const auto& dataSet : m_dataSets) {
        if (active) {
            dataSet->Open();  // keeps its current query and filter
        } else {
            dataSet->Close();
        }
    }
}

TDataSetModel& TdmMain::DataSet(core::admin::TDataSet dataSet) const {
    return *m_dataSets.at(static_cast<std::size_t>(dataSet));
}

void TdmMain::RefreshIfOpen(core::admin::TDataSet dataSet) {
    auto& model = DataSet(dataSet);
    // A closed data set is left closed, so this never opens one.
    if (model.IsOpen()) {
        model.Refresh();
    }
}

}  // namespace admin

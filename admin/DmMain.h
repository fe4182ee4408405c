#pragma once
// The data module: one data set per table view that the table browsers show and edit, opened and
// closed together (the maintenance actions close it around their work on the database file).

#include <map>
#include <memory>
#include <string>

#include "admin/DataSetModel.h"
#include "core/LogFile.h"

namespace admin {

class TdmMain {
public:
    explicit TdmMain(TDataSetHost host);

    // Opens every data set; a failure is logged, every data set closed again, and false returned.
    bool OpenData();
    void CloseData();
    void SetDatasetsActive(bool active);

    // The data sets by their names: qryUser, qryJoinUser, qryUserEvaluation, qryQuestion,
    // qryQuestionnaire, qryTopic, qryAttachment, qryCategory, tblTopicType, tblQuestionType,
    // tblAttachmentType, tblDBVersion.
    TDataSetModel& DataSet(const std::string& name) const;
    // Reads the data set again when it is open.
    void RefreshIfOpen(const std::string& name);
    TDataSetHost& Host() { return m_host; }

private:
    TDataSetHost m_host;
    std::map<std::string, std::unique_ptr<TDataSetModel>> m_dataSets;
    std::vector<std::string> m_openOrder;
};

}  // namespace admin

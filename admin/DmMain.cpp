#include "admin/DmMain.h"

#include <stdexcept>

namespace admin {

namespace {

using core::admin::TDataSet;

struct TNamedDefinition {
    const char* name;
    TDataSetDefinition definition;
};

std::vector<TNamedDefinition> Definitions() {
    return {
        {"tblDBVersion",
         {TDataSet::DBVersion, "DBVersion", "DBVersionID", "SELECT * FROM DBVersion", "", false}},
        {"tblQuestionType",
         {TDataSet::QuestionType, "QuestionType", "QuestionTypeID", "SELECT * FROM QuestionType", "", false}},
        {"tblTopicType",
         {TDataSet::TopicType, "TopicType", "TopicTypeID", "SELECT * FROM TopicType", "", false}},
        {"tblAttachmentType",
         {TDataSet::AttachmentType, "AttachmentType", "AttachmentTypeID", "SELECT * FROM AttachmentType", "",
          false}},
        {"qryAttachment",
         {std::nullopt, "Attachment", "AttachmentID",
          "SELECT a.AttachmentID AS AttachmentID, t.Name AS Name, a.FilePath AS FilePath, "
          "a.OrignFilename AS OrignFilename FROM Attachment a JOIN AttachmentType t "
          "ON a.AttachmentTypeID = t.AttachmentTypeID",
          "AttachmentID DESC", true}},
        {"qryCategory", {std::nullopt, "Category", "CategoryID", "SELECT * FROM Category", "", true}},
        {"qryQuestion",
         {TDataSet::Question, "Question", "QuestionID", "SELECT * FROM Question", "QuestionID DESC"}},
        {"qryQuestionnaire",
         {TDataSet::Questionnaire, "Questionnaire", "QuestionnaireID", "SELECT * FROM Questionnaire",
          "QuestionnaireID DESC"}},
        {"qryTopic", {TDataSet::Topic, "Topic", "TopicID", "SELECT * FROM Topic", "TopicID DESC"}},
        {"qryUser", {TDataSet::User, "User", "UserID", "SELECT * FROM User", "UserID DESC"}},
        {"qryJoinUser",
         {TDataSet::JoinUser, "JoinUser", "JoinUserID", "SELECT * FROM JoinUser", "JoinUserID DESC"}},
        {"qryUserEvaluation",
         {TDataSet::UserEvaluation, "UserEvaluation", "UserEvaluationID", "SELECT * FROM UserEvaluation",
          "UserEvaluationID DESC"}},
    };
}

}  // namespace

TdmMain::TdmMain(TDataSetHost host) : m_host(std::move(host)) {
    for (auto& [name, definition] : Definitions()) {
        m_dataSets[name] = std::make_unique<TDataSetModel>(m_host, definition);
        m_openOrder.push_back(name);
    }
}

bool TdmMain::OpenData() {
    try {
        SetDatasetsActive(true);
        return true;
    } catch (const std::exception& error) {
        CloseData();
        m_host.db.Log().Log(error.what());
        return false;
    }
}

void TdmMain::CloseData() {
    SetDatasetsActive(false);
}

void TdmMain::SetDatasetsActive(bool active) {
    for (const auto& name : m_openOrder) {
        auto& dataSet = *m_dataSets.at(name);
        if (active) {
            dataSet.Open();  // keeps its current query and filter
        } else {
            dataSet.Close();
        }
    }
}

TDataSetModel& TdmMain::DataSet(const std::string& name) const {
    const auto found = m_dataSets.find(name);
    if (found == m_dataSets.end()) {
        throw std::logic_error("no data set " + name);
    }
    return *found->second;
}

void TdmMain::RefreshIfOpen(const std::string& name) {
    auto& dataSet = DataSet(name);
    if (dataSet.IsOpen()) {
        dataSet.Refresh();
    }
}

}  // namespace admin

#include "console/ListDeletion.h"

#include "core/FileMask.h"

namespace console {

bool TListDeletion::DeleteQuestionnaire(std::int64_t questionnaireId) {
    if (!m_db.ExecInTransaction("DELETE FROM Questionnaire WHERE QuestionnaireID = ?", {questionnaireId})) {
        return false;
    }
    m_progress.SetRange(0, 6);
    m_progress.SetPosition(0);
    m_progress.Show();
    const std::string number = std::to_string(questionnaireId);
    for (const char* kind : {"Questionnaire", "Question", "Topic"}) {
        DeleteAttachments(kind, std::string(kind) + "_" + number + "_");
        ui::StepProgress(m_progress);
    }
    return true;
}

std::string TListDeletion::TopicQuestionnaire(std::int64_t topicId) {
    return m_db.QueryString("SELECT QuestionnaireID FROM Topic WHERE TopicID = ?", {topicId});
}

bool TListDeletion::DeleteTopic(std::int64_t topicId, const std::string& questionnaireId) {
    if (!m_db.ExecInTransaction("DELETE FROM Topic WHERE TopicID = ?", {topicId})) {
        return false;
    }
    m_progress.SetRange(0, 2);
    m_progress.SetPosition(0);
    m_progress.Show();
    DeleteAttachments("Topic", "Topic_" + questionnaireId + "_" + std::to_string(topicId) + "_");
    ui::StepProgress(m_progress);
    return true;
}

void TListDeletion::DeleteAttachments(const std::string& kind, const std::string& prefix) {
    // instr, not LIKE: the underscores of the name must match only underscores.
    if (m_db.ExecInTransaction("DELETE FROM Attachment WHERE instr(FilePath, ?) > 0", {prefix})) {
        core::DeleteFilesByMask(m_attachmentFolder + kind + "/", prefix + "*");
    }
}

}  // namespace console

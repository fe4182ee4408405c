#include "core/admin/QuestionnaireDeletion.h"

#include "core/FileMask.h"

namespace core::admin {

std::string QuestionnaireDeleteQuestionFor(std::int64_t questionnaireId) {
    return "删除问卷【" + std::to_string(questionnaireId) + "】将同时删除所有相关数据，是否继续？";
}

bool TQuestionnaireDeletion::Delete(std::int64_t questionnaireId) {
    if (!m_db.ExecInTransaction("DELETE FROM Questionnaire WHERE QuestionnaireID = ?", {questionnaireId})) {
        return false;
    }
    const std::string number = std::to_string(questionnaireId);
    for (const std::string kind : {"Questionnaire", "Question", "Topic"}) {
        const std::string prefix = kind + "_" + number + "_";
        // instr, not LIKE: the underscores of the name match only underscores, so questionnaire 2
        // never takes the attachments of questionnaire 20.
        if (m_db.ExecInTransaction("DELETE FROM Attachment WHERE instr(FilePath, ?) > 0", {prefix})) {
            DeleteFilesByMask(m_attachmentFolder + kind + "/", prefix + "*");
        }
    }
    return true;
}

}  // namespace core::admin

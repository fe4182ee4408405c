/*
 * Deletes a questionnaire or topic row in its own transaction, then the attachment rows whose
 * FilePath contains the name prefix and, when those rows went, the matching files. A failed row
 * deletion returns false before any attachment is touched.
 */
#include "core/admin/QuestionnaireDeletion.h"

#include "core/FileMask.h"

namespace core::admin {

namespace {

// Either callback may be empty, so a step runs only when set.
void Tell(const std::function<void()>& step) {
    if (step) {
        step();
    }
}

}  // namespace

std::string QuestionnaireDeleteQuestionFor(std::int64_t questionnaireId) {
    return "删除问卷【" + std::to_string(questionnaireId) + "】将同时删除所有相关数据，是否继续？";
}

bool TQuestionnaireDeletion::Delete(std::int64_t questionnaireId, const TDeletionSteps& steps) {
    if (!m_db.ExecInTransaction("DELETE FROM Questionnaire WHERE QuestionnaireID = ?", {questionnaireId})) {
        return false;
    }
    Tell(steps.rowDeleted);
    const std::string number = std::to_string(questionnaireId);
    // Three kinds, so kindDone fires three times; questionnaire 7 clears the prefixes
    // Questionnaire_7_, Question_7_ and Topic_7_.
    for (const std::string kind : {"Questionnaire", "Question", "Topic"}) {
        DeleteAttachments(kind, kind + "_" + number + "_", steps);
    }
    return true;
}

std::string TQuestionnaireDeletion::TopicQuestionnaire(std::int64_t topicId) {
    return m_db.QueryString("SELECT QuestionnaireID FROM Topic WHERE TopicID = ?", {topicId});
}

bool TQuestionnaireDeletion::DeleteTopic(std::int64_t topicId, const std::string& questionnaireId,
                                         const TDeletionSteps& steps) {
    if (!m_db.ExecInTransaction("DELETE FROM Topic WHERE TopicID = ?", {topicId})) {
        return false;
    }
    Tell(steps.rowDeleted);
    // The questionnaire number arrives as text, as TopicQuestionnaire returns it; questionnaire 3
    // with topic 12 gives the prefix Topic_3_12_.
    DeleteAttachments("Topic", "Topic_" + questionnaireId + "_" + std::to_string(topicId) + "_", steps);
    return true;
}

void TQuestionnaireDeletion::DeleteAttachments(const std::string& kind, const std::string& prefix,
                                               const TDeletionSteps& steps) {
    // instr, not LIKE: the underscores of the name match only underscores, so questionnaire 2
    // never takes the attachments of questionnaire 20.
    if (m_db.ExecInTransaction("DELETE FROM Attachment WHERE instr(FilePath, ?) > 0", {prefix})) {
        // Files go only when the rows' deletion succeeded, while kindDone fires whether it did or
        // not.
        DeleteFilesByMask(m_attachmentFolder + kind + "/", prefix + "*");
    }
    Tell(steps.kindDone);
}

}  // namespace core::admin

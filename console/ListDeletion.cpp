/*
 * Wraps the questionnaire deletion for the console, building a new one per call over the same
 * database and folder, and hands it hooks that drive the progress dialog.
 */
#include "console/ListDeletion.h"

#include "core/FileMask.h"
namespace console {

bool TListDeletion::DeleteQuestionnaire(std::int64_t questionnaireId) {
    return Deletion().Delete(questionnaireId, Steps(6));
}

std::string TListDeletion::TopicQuestionnaire(std::int64_t topicId) {
    return Deletion().TopicQuestionnaire(topicId);
}

bool TListDeletion::DeleteTopic(std::int64_t topicId, const std::string& questionnaireId) {
    return Deletion().DeleteTopic(topicId, questionnaireId, Steps(2));
}

core::admin::TQuestionnaireDeletion TListDeletion::Deletion() {
    return {m_db, m_attachmentFolder};
}

// The first hook resets and shows the dialog; the second advances it one step.
core::admin::TDeletionSteps TListDeletion::Steps(int range) {
    return {[this, range] {
                m_progress.SetRange(0, range);
                m_progress.SetPosition(0);
                m_progress.Show();
            },
            [this] { ui::StepProgress(m_progress); }};
}

}  // namespace console

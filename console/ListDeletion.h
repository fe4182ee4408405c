#pragma once
// Deleting a questionnaire or a topic from the console, with the progress dialog following the
// deletion's steps.

#include <cstdint>
#include <string>

#include "core/SqliteDB.h"
#include "core/admin/QuestionnaireDeletion.h"
#include "ui/ProgressDialog.h"

namespace console {

class TListDeletion {
public:
    // attachmentFolder: the program's "Web/Attachment/", ending in "/".
    TListDeletion(core::TSqliteDB& db, std::string attachmentFolder, ui::IProgressDialog& progress)
        : m_db(db), m_attachmentFolder(std::move(attachmentFolder)), m_progress(progress) {}

    // Deletes the Questionnaire row; false (logged) when that failed and nothing else was done.
    // Then shows the progress dialog with the range 0..6 and, for the kinds Questionnaire,
    // Question and Topic, deletes the attachment rows whose FilePath contains kind_N_ and the
    // files kind_N_* of that kind's folder, one step each. The caller takes the last three steps
    // and hides the dialog.
    bool DeleteQuestionnaire(std::int64_t questionnaireId);

    // The QuestionnaireID of a topic as text, empty when there is no such topic.
    std::string TopicQuestionnaire(std::int64_t topicId);
    // Deletes the Topic row; false when that failed. Then the progress dialog 0..2 and the
    // attachments Topic_Q_T_ (rows and files), one step. The caller takes the last step.
    bool DeleteTopic(std::int64_t topicId, const std::string& questionnaireId);

private:
    core::admin::TQuestionnaireDeletion Deletion();
    // Shows the dialog with the range 0..range once the row is gone, one step per kind of attachment.
    core::admin::TDeletionSteps Steps(int range);

    core::TSqliteDB& m_db;
    std::string m_attachmentFolder;
    ui::IProgressDialog& m_progress;
};

}  // namespace console

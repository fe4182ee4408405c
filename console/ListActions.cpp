/*
 * Runs the actions of the console's list menus: an editor or a deletion does the work, then the
 * service is told that content changed and the view is asked to show the result. A returned id
 * refreshes one row. A publish reloads the topics at page 1. A deletion reloads the list it came
 * from and keeps the page. Deletions go through TListDeletion, which opens the progress dialog and
 * takes the first steps; the methods here take the remaining steps, while ListsDisabled keeps the
 * lists disabled for the whole deletion.
 */
#include "console/ListActions.h"

#include "console/ListDeletion.h"

namespace console {

namespace {

// Disables the lists for the length of a deletion, enabled again on every path.
class ListsDisabled {
public:
    // Disables in the constructor and enables in the destructor, so each early return after a
    // failed deletion still leaves the lists enabled.
    explicit ListsDisabled(IListsView& view) : m_view(view) { m_view.SetListsEnabled(false); }
    ~ListsDisabled() { m_view.SetListsEnabled(true); }
    ListsDisabled(const ListsDisabled&) = delete;
    ListsDisabled& operator=(const ListsDisabled&) = delete;

private:
    IListsView& m_view;
};

}  // namespace

TListActions::TListActions(core::TDatabaseHost& database, std::string attachmentFolder,
                           ui::IMessageBox& messages, ui::IProgressDialog& progress, ui::TEditors editors,
                           IServiceController& service, IListsView& view)
    : m_database(database),
      m_attachmentFolder(std::move(attachmentFolder)),
      m_messages(messages),
      m_progress(progress),
      m_editors(editors),
      m_service(service),
      m_view(view) {}

void TListActions::CreateQuestionnaire() {
    if (m_editors.questionnaire.CreateQuestionnaire()) {
        m_view.FindQuestionnaires();
    }
}

void TListActions::EditQuestionnaire(std::int64_t questionnaireId) {
    // The id the editor returns is refreshed, not the one passed in; an empty result means nothing
    // was saved, so nothing is refreshed and the service is not told.
    if (const auto saved = m_editors.questionnaire.EditQuestionnaire(questionnaireId)) {
        m_service.ContentChanged();
        m_view.RefreshQuestionnaireRow(*saved);
    }
}

void TListActions::PublishQuestionnaire(std::int64_t questionnaireId, const std::string& title) {
    if (m_editors.publish.PublishQuestionnaire(questionnaireId, title)) {
        m_service.ContentChanged();
        // A publish adds a topic, so the topic list is read again from page 1 rather than
        // refreshed by row.
        m_view.ReloadTopics(false);
    }
}

void TListActions::EditTopic(std::int64_t topicId) {
    if (const auto saved = m_editors.topic.EditTopic(topicId)) {
        m_service.ContentChanged();
        m_view.RefreshTopicRow(*saved);
    }
}

void TListActions::DeleteQuestionnaire(std::int64_t questionnaireId) {
    // Does nothing when no database is open or the administrator declines.
    if (!m_database.IsOpen() ||
        !m_messages.Ask(core::MessageKind::Warning, "删除问卷将同时删除所有相关数据，是否继续？")) {
        return;
    }
    ListsDisabled disabled(m_view);
    TListDeletion deletion(m_database.Db(), m_attachmentFolder, m_progress);
    if (!deletion.DeleteQuestionnaire(questionnaireId)) {
        return;
    }
    m_service.ContentChanged();
    ui::ProgressHider hider(m_progress);
    // Reloaded, not only the row removed: the held result would bring the deleted row back on the
    // next page change, and the count would be wrong.
    m_view.ReloadQuestionnaires(true);
    // The deletion took three of the six steps, one per attachment kind; these three steps reach
    // 6, and the position is then reset for the next use.
    ui::StepProgress(m_progress);
    // Topics can hang on the deleted questionnaire, so the topic list is read again too.
    m_view.ReloadTopics(false);
    ui::StepProgress(m_progress);
    ui::StepProgress(m_progress);
    m_progress.SetPosition(0);
}

void TListActions::DeleteTopic(std::int64_t topicId) {
    if (!m_database.IsOpen()) {
        return;
    }
    TListDeletion deletion(m_database.Db(), m_attachmentFolder, m_progress);
    // Read before the Topic row is deleted, since it can no longer be found afterwards;
    // DeleteTopic needs it to name the topic's attachments.
    const std::string questionnaireId = deletion.TopicQuestionnaire(topicId);
    if (!m_messages.Ask(core::MessageKind::Warning, "删除上线问卷将同时删除所有相关数据，是否继续？")) {
        return;
    }
    ListsDisabled disabled(m_view);
    if (!deletion.DeleteTopic(topicId, questionnaireId)) {
        return;
    }
    m_service.ContentChanged();
    ui::ProgressHider hider(m_progress);
    // Reloaded for the same reason as after a questionnaire deletion.
    m_view.ReloadTopics(true);
    // With the deletion's one step, this reaches the end of the range 0..2.
    ui::StepProgress(m_progress);
    m_progress.SetPosition(0);
}

bool TListActions::SetTopicActive(std::int64_t topicId, bool active) {
    // The service takes Active as 1 or 0.
    if (m_service.SetTopicActive(topicId, active ? 1 : 0)) {
        return true;
    }
    m_messages.Tell(core::MessageKind::Warning, "修改问卷激活状态失败");
    return false;
}

}  // namespace console

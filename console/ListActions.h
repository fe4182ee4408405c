#pragma once
// The actions of the console's list menus, without widgets: the editors, the deletions with their
// attachments and the topic check box. What a list shows afterwards it asks of the view.

#include <cstdint>
#include <string>

#include "console/ListsView.h"
#include "console/ServiceController.h"
#include "core/DatabaseHost.h"
#include "ui/Editors.h"
#include "ui/MessageBox.h"
#include "ui/ProgressDialog.h"

namespace console {

class TListActions {
public:
    // attachmentFolder: the program's "Web/Attachment/", ending in "/".
    TListActions(core::TDatabaseHost& database, std::string attachmentFolder, ui::IMessageBox& messages,
                 ui::IProgressDialog& progress, ui::TEditors editors, IServiceController& service,
                 IListsView& view);

    void CreateQuestionnaire();
    void EditQuestionnaire(std::int64_t questionnaireId);
    void PublishQuestionnaire(std::int64_t questionnaireId, const std::string& title);
    void EditTopic(std::int64_t topicId);
    // Ask, delete the row (the triggers remove what hangs on it), then its attachments, then reload.
    void DeleteQuestionnaire(std::int64_t questionnaireId);
    void DeleteTopic(std::int64_t topicId);
    // Writes Active; false (after a warning) when the database did not take it.
    bool SetTopicActive(std::int64_t topicId, bool active);

private:
    core::TDatabaseHost& m_database;
    std::string m_attachmentFolder;
    ui::IMessageBox& m_messages;
    ui::IProgressDialog& m_progress;
    ui::TEditors m_editors;
    IServiceController& m_service;
    IListsView& m_view;
};

}  // namespace console

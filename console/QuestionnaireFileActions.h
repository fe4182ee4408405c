#pragma once
// "问卷导出" and "问卷导入" of the console's questionnaire list: questionnaire files through the
// file dialogs, the same files the headless program's --export-questionnaire and
// --import-questionnaire read and write.

#include <cstdint>
#include <string>

#include "console/ListsView.h"
#include "core/DatabaseHost.h"
#include "core/ProgramPaths.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"

namespace console {

class TQuestionnaireFileActions {
public:
    TQuestionnaireFileActions(core::TDatabaseHost& database, core::ProgramPaths paths,
                              ui::IFileDialogs& files, ui::IMessageBox& messages, IListsView& view)
        : m_database(database),
          m_paths(std::move(paths)),
          m_files(files),
          m_messages(messages),
          m_view(view) {}

    // Asks for a file name and writes the questionnaire; false when cancelled or failed (shown).
    bool Export(std::int64_t questionnaireId, const std::string& title);
    // Asks for a file and imports it; every fault of a refused file is shown, nothing is stored.
    // The list shows its first page afterwards. The new QuestionnaireID, or 0.
    std::int64_t Import();

private:
    core::TDatabaseHost& m_database;
    core::ProgramPaths m_paths;
    ui::IFileDialogs& m_files;
    ui::IMessageBox& m_messages;
    IListsView& m_view;
};

}  // namespace console

#pragma once
// "数据编辑" of the user import without a spreadsheet editor: the administrator picks a workbook
// (.xlsx, .xls or CSV) and its first sheet replaces the grid, every cell as text, the header row
// first, trailing empty rows and columns removed.

#include <string>

#include "admin/FrmAddUsers.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"

namespace admin {

class TWorkbookSheetEditor {
public:
    TWorkbookSheetEditor(ui::IFileDialogs& files, ui::IMessageBox& messages)
        : m_files(files), m_messages(messages) {}

    // The sheet read from the chosen file; nothing when the dialog was cancelled or the file could
    // not be read (the reason has been shown). The next dialog starts in the chosen file's folder.
    std::optional<core::admin::TImportSheet> Load();
    // As the import window takes it.
    TfrmAddUsers::TSheetEditor AsEditor();

private:
    ui::IFileDialogs& m_files;
    ui::IMessageBox& m_messages;
    std::string m_folder;
};

}  // namespace admin

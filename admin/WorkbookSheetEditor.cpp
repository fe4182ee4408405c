/*
 * Turns a file pick into the import sheet. Load asks for a workbook, remembers its folder for the
 * next dialog and reads it through ReadWorkbook. AsEditor adapts Load to the import window's
 * editor signature, ignoring the sheet it is given.
 */
#include "admin/WorkbookSheetEditor.h"

#include <filesystem>

#include "core/sheet/WorkbookFile.h"

namespace admin {

std::optional<core::admin::TImportSheet> TWorkbookSheetEditor::Load() {
    const auto path = m_files.OpenFile({.title = "导入 Excel 数据",
                                        .folder = m_folder,
                                        .fileName = {},
                                        .filter = "Excel 文件 (*.xls *.xlsx);;CSV 文件 (*.csv)"});
    if (!path) {
        return std::nullopt;
    }
    // The folder is remembered even when reading the file then fails.
    m_folder = std::filesystem::path(*path).parent_path().string();
    try {
        return core::ReadWorkbook(*path).Rows();
    } catch (const std::exception& error) {
        m_messages.Tell(core::MessageKind::Error, error.what());
        return std::nullopt;
    }
}

TfrmAddUsers::TSheetEditor TWorkbookSheetEditor::AsEditor() {
    return [this](const core::admin::TImportSheet&) { return Load(); };
}

}  // namespace admin

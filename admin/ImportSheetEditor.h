#pragma once
// "数据编辑" of the user import: the sheet editor opened on the import sheet itself, where the user
// types rows or loads a workbook (.xlsx, .xls or CSV). It sits over the main window and saves
// numbers as text ("@"), so that phone numbers and identity numbers keep every digit.

#include <QWidget>

#include "admin/FrmAddUsers.h"
#include "ui/SheetEditor.h"

namespace admin {

// `anchor` gives the editor its place (the main window); it must outlive the returned function.
TfrmAddUsers::TSheetEditor ImportSheetEditor(ui::ISheetEditor& sheets, const QWidget& anchor);

}  // namespace admin

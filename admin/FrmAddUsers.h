#pragma once
// "用户批量导入": a grid of users to register at once, checked against the sheet layout, the
// names already registered and the value rules; faulty cells turn red.

#include <QDialog>
#include <QTableWidget>
#include <QToolButton>
#include <functional>
#include <optional>

#include "core/SqliteDB.h"
#include "core/admin/ImportSheet.h"
#include "ui/MessageBox.h"
#include "ui/ProgressDialog.h"

namespace admin {

class TfrmAddUsers : public QDialog {
    Q_OBJECT
public:
    // Gives the sheet to edit: the sheet editor or a workbook file chosen by the user; nothing
    // when the user cancelled.
    using TSheetEditor =
        std::function<std::optional<core::admin::TImportSheet>(const core::admin::TImportSheet&)>;

    TfrmAddUsers(core::TSqliteDB& db, ui::IMessageBox& messages, ui::IProgressDialog& progress,
                 TSheetEditor editSheet, QWidget* parent = nullptr);

    void btnEditClick();
    void btnAddUsersClick();
    void btnClearClick();

    core::admin::TImportSheet Sheet() const;
    void SetSheet(const core::admin::TImportSheet& sheet);
    bool IsRed(int column, int row) const;

private:
    QToolButton* m_btnAddUsers = nullptr;
    QToolButton* m_btnEdit = nullptr;
    QToolButton* m_btnClear = nullptr;
    QTableWidget* m_grdSheet = nullptr;

    bool Validate();
    void ShowHeaderRow();

    core::TSqliteDB& m_db;
    ui::IMessageBox& m_messages;
    ui::IProgressDialog& m_progress;
    TSheetEditor m_editSheet;
};

}  // namespace admin

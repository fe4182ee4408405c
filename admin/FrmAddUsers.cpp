/*
 * A bulk user import dialog whose QTableWidget holds the sheet as plain-text cells. btnEditClick
 * hands the current sheet to the caller-supplied editor, shows what comes back, and enables
 * editing, import and clear. btnAddUsersClick first commits any open cell edit. It then checks the
 * sheet with TUserImportValidator and marks faulty cells red. If the check passes, it runs
 * TUserImporter under the progress dialog and accepts the dialog. btnClearClick empties the grid
 * back to the single header row.
 */
#include "admin/FrmAddUsers.h"

#include <QApplication>
#include <QHeaderView>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/admin/UserImportValidator.h"
#include "core/admin/UserImporter.h"
#include "ui/QtText.h"

using ui::Q;

namespace admin {

namespace {

using core::MessageKind;

}  // namespace

TfrmAddUsers::TfrmAddUsers(core::TSqliteDB& db, ui::IMessageBox& messages, ui::IProgressDialog& progress,
                           TSheetEditor editSheet, QWidget* parent)
    : QDialog(parent),
      m_db(db),
      m_messages(messages),
      m_progress(progress),
      m_editSheet(std::move(editSheet)) {
    setObjectName("frmAddUsers");
    setWindowTitle(QStringLiteral("用户批量导入"));
    setWindowFlag(Qt::Tool);
    resize(907, 592);
    auto* toolBar = new QToolBar(this);
    auto button = [&](const QString& caption, const char* name) {
        auto* tool = new QToolButton(toolBar);
        tool->setObjectName(name);
        tool->setText(caption);
        toolBar->addWidget(tool);
        return tool;
    };
    m_btnAddUsers = button(QStringLiteral("开始导入"), "btnAddUsers");
    m_btnEdit = button(QStringLiteral("数据编辑"), "btnEdit");
    m_btnClear = button(QStringLiteral("清除表格"), "btnClear");
    // Import and clear stay disabled until btnEditClick leaves a grid with at least one cell.
    m_btnAddUsers->setEnabled(false);
    m_btnClear->setEnabled(false);
    m_grdSheet = new QTableWidget(this);
    m_grdSheet->setObjectName(QStringLiteral("grdSheet"));
    m_grdSheet->horizontalHeader()->setDefaultSectionSize(70);
    m_grdSheet->verticalHeader()->setDefaultSectionSize(22);
    m_grdSheet->verticalHeader()->setFixedWidth(30);
    m_grdSheet->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #DDE4FF; }"));
    // The grid cannot be edited until the edit button has been used once.
    m_grdSheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(m_grdSheet);
    connect(m_btnEdit, &QToolButton::clicked, this, [this] { btnEditClick(); });
    connect(m_btnAddUsers, &QToolButton::clicked, this, [this] { btnAddUsersClick(); });
    connect(m_btnClear, &QToolButton::clicked, this, [this] { btnClearClick(); });
    ShowHeaderRow();
}

// An empty window shows the sheet it expects: the fourteen headers in their columns, for 数据编辑
// to start from.
void TfrmAddUsers::ShowHeaderRow() {
    SetSheet({core::admin::TImportSheet::value_type(core::admin::UserImportHeaders.begin(),
                                                    core::admin::UserImportHeaders.end())});
    // Row 0 exists here because SetSheet has just built it from the header list.
    for (int column = 0; column < m_grdSheet->columnCount(); ++column) {
        m_grdSheet->item(0, column)->setBackground(QColor(0xDD, 0xE4, 0xFF));
    }
}

core::admin::TImportSheet TfrmAddUsers::Sheet() const {
    core::admin::TImportSheet sheet(m_grdSheet->rowCount());
    for (int row = 0; row < m_grdSheet->rowCount(); ++row) {
        for (int column = 0; column < m_grdSheet->columnCount(); ++column) {
            const QTableWidgetItem* cell = m_grdSheet->item(row, column);
            // A cell without an item reads as empty text, so every row of the result has exactly
            // columnCount entries.
            sheet[row].push_back(cell ? cell->text().toStdString() : std::string());
        }
    }
    return sheet;
}

void TfrmAddUsers::SetSheet(const core::admin::TImportSheet& sheet) {
    m_grdSheet->clear();
    m_grdSheet->setRowCount(static_cast<int>(sheet.size()));
    // After clear() wipes items and titles, the column count comes from SheetColumnCount and each
    // column is titled by ColumnLetters of its index.
    m_grdSheet->setColumnCount(core::admin::SheetColumnCount(sheet));
    QStringList letters;
    for (int column = 0; column < m_grdSheet->columnCount(); ++column) {
        letters << Q(core::admin::ColumnLetters(column));
    }
    m_grdSheet->setHorizontalHeaderLabels(letters);
    for (int row = 0; row < m_grdSheet->rowCount(); ++row) {
        for (int column = 0; column < m_grdSheet->columnCount(); ++column) {
            // Cells are plain text: nothing typed or loaded is ever read as markup.
            m_grdSheet->setItem(row, column,
                                new QTableWidgetItem(Q(core::admin::SheetCell(sheet, row, column))));
        }
    }
}

// The arguments run column first, unlike item(row, column). Only the exact red that Validate sets
// counts.
bool TfrmAddUsers::IsRed(int column, int row) const {
    const QTableWidgetItem* cell = m_grdSheet->item(row, column);
    return cell && cell->foreground().color() == QColor(Qt::red);
}

void TfrmAddUsers::btnEditClick() {
    // Moves off the current cell before the sheet is read and handed to the editor.
    m_grdSheet->setCurrentCell(-1, -1);
    const auto edited = m_editSheet(Sheet());
    // An editor that was cancelled returns nothing and leaves the grid as it was. Either way,
    // editing is switched on afterwards.
    if (edited) {
        SetSheet(*edited);
    }
    m_grdSheet->setEditTriggers(QAbstractItemView::AllEditTriggers);
    if (m_grdSheet->rowCount() > 0 && m_grdSheet->columnCount() > 0) {
        m_btnAddUsers->setEnabled(true);
        m_btnClear->setEnabled(true);
    }
}

void TfrmAddUsers::btnClearClick() {
    m_btnAddUsers->setEnabled(false);
    m_grdSheet->setCurrentCell(-1, -1);
    // The grid is emptied fully, with narrower default sizes than the constructor set, before
    // ShowHeaderRow rebuilds the header row.
    m_grdSheet->clear();
    m_grdSheet->setRowCount(0);
    m_grdSheet->setColumnCount(0);
    m_grdSheet->horizontalHeader()->setDefaultSectionSize(55);
    m_grdSheet->verticalHeader()->setFixedWidth(28);
    ShowHeaderRow();
}

bool TfrmAddUsers::Validate() {
    // Earlier marks go first, so only the faults of this check stay red.
    for (int row = 0; row < m_grdSheet->rowCount(); ++row) {
        for (int column = 0; column < m_grdSheet->columnCount(); ++column) {
            if (auto* cell = m_grdSheet->item(row, column)) {
                cell->setForeground(palette().color(QPalette::WindowText));
            }
        }
    }
    // The validator sees only the text of the sheet and returns positions of faulty cells. A
    // position with no item is skipped.
    const auto result = core::admin::TUserImportValidator(m_db.Connection(), m_db.Log()).Validate(Sheet());
    for (const auto& position : result.faultyCells) {
        if (auto* cell = m_grdSheet->item(position.row, position.column)) {
            cell->setForeground(QColor(Qt::red));
        }
    }
    if (!result.Passed()) {
        m_messages.Tell(MessageKind::Warning, result.Message());
    }
    return result.Passed();
}

void TfrmAddUsers::btnAddUsersClick() {
    // Leaving the cell being edited stores what was typed.
    if (QWidget* focused = QApplication::focusWidget(); focused && m_grdSheet->isAncestorOf(focused)) {
        focused->clearFocus();
    }
    if (!Validate()) {
        return;
    }
    // The dialog is disabled during the import because the progress callback processes events,
    // which would otherwise let clicks reach its buttons.
    setEnabled(false);
    ui::ProgressHider hider(m_progress);
    m_progress.SetText("正在导入用户");
    m_progress.Show();
    core::admin::TUserImporter importer(m_db.Connection(), m_db.Log());
    // Each call sets the range to total and the position to done, so 3 of 40 users shows 3 on a
    // 0–40 bar. Events are then processed so the bar repaints.
    const auto outcome = importer.Import(Sheet(), [this](int done, int total) {
        m_progress.SetRange(0, total);
        m_progress.SetPosition(done);
        m_progress.ProcessEvents();
    });
    setEnabled(true);
    // On failure the dialog stays open with its sheet, ready for another try.
    if (!outcome.succeeded) {
        m_messages.Tell(MessageKind::Error, core::admin::ImportFailed);
        return;
    }
    // On success the progress and the dialog are hidden before the information message appears,
    // and the dialog is then accepted.
    m_progress.Hide();
    hide();
    m_messages.Tell(MessageKind::Information, core::admin::ImportSucceeded);
    accept();
}

}  // namespace admin

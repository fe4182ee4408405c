/*
 * Base dialog for a two-column label/value summary sheet. A derived window supplies SheetBuilder,
 * and the first showEvent runs that builder against the open database to fill m_sheet. ShowRows
 * then copies the rows into the table, and on success the height is fitted to the row count. The
 * context-menu action "表格输出" passes a copy of the sheet to the sheet editor and disables the
 * dialog while the editor runs.
 */
#include "stats/SummarySheetForm.h"

#include <QAction>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/QtSheetEditor.h"

namespace stats {

namespace {

// RowHeight sets both the table's row height and the window height computed in FormShow, so the
// two stay consistent.
constexpr int RowHeight = 24;
constexpr int LabelWidth = 80;
// The title column: RGB 221, 228, 255.
const QColor TitleColour(221, 228, 255);

}  // namespace

TSummarySheetForm::TSummarySheetForm(ui::TWindowContext& context, QSize clientSize, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setWindowTitle(QStringLiteral("全局统计"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(clientSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grdSheet = new QTableWidget(0, 2, this);
    grdSheet->setObjectName(QStringLiteral("grdSheet"));
    grdSheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSheet->horizontalHeader()->hide();
    grdSheet->verticalHeader()->hide();
    grdSheet->verticalHeader()->setDefaultSectionSize(RowHeight);
    grdSheet->setColumnWidth(0, LabelWidth);
    grdSheet->horizontalHeader()->setStretchLastSection(true);
    grdSheet->setWordWrap(false);
    grdSheet->setStyleSheet(QStringLiteral("QTableWidget { background-color: #f4f8ff; }"));
    layout->addWidget(grdSheet);
    ac_Edit = new QAction(QStringLiteral("表格输出"), this);
    ac_Edit->setObjectName(QStringLiteral("ac_Edit"));
    connect(ac_Edit, &QAction::triggered, this, &TSummarySheetForm::ac_EditExecute);
    grdSheet->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdSheet->addAction(ac_Edit);
}

void TSummarySheetForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_built) {
        FormShow();
    }
}

void TSummarySheetForm::FormShow() {
    // m_built is set before building, so a failed build is not retried on later showings.
    m_built = true;
    // The sheet is cleared first; if the builder throws partway, the rows it added before the
    // error are still shown.
    m_sheet = {};
    bool complete = false;
    try {
        if (!m_context.database.IsOpen()) {
            throw std::runtime_error("数据库未打开");
        }
        SheetBuilder()(m_context.database.Db().Connection(), m_sheet);
        complete = true;
    } catch (const std::exception& error) {
        m_context.log.Log(error.what());
    }
    // An empty caption, for example after a failed build, falls back to the default title.
    setWindowTitle(QString::fromStdString(m_sheet.caption.empty() ? "全局统计" : m_sheet.caption));
    ShowRows();
    if (complete) {
        // For example, 10 rows give 10 * 24 + 31 = 271 pixels; after a failure the window keeps
        // its initial size.
        const int height = static_cast<int>(m_sheet.rows.size()) * RowHeight + 31;
        resize(width(), height);
    }
}

void TSummarySheetForm::ShowRows() {
    grdSheet->setRowCount(static_cast<int>(m_sheet.rows.size()));
    for (int row = 0; row < grdSheet->rowCount(); ++row) {
        const auto& sheetRow = m_sheet.rows[static_cast<std::size_t>(row)];
        auto* label = new QTableWidgetItem(QString::fromStdString(sheetRow.label));
        label->setBackground(TitleColour);
        grdSheet->setItem(row, 0, label);
        auto* value = new QTableWidgetItem(QString::fromStdString(sheetRow.value));
        value->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Word wrap is off, so a long value may be cut off in the cell, and the tooltip shows it
        // in full.
        value->setToolTip(value->text());
        grdSheet->setItem(row, 1, value);
    }
}

void TSummarySheetForm::ac_EditExecute() {
    // The dialog stays disabled until Edit returns, so the sheet cannot be edited or exported
    // again in the meantime.
    setEnabled(false);
    ui::SheetEditorRequest request;
    request.title = m_sheet.title;
    request.sheet = m_sheet.ToSheet();
    request.columnPixels = {100, 700};
    request.labelColumn = true;
    // The editor is placed over the parent's top-level window when there is a parent; otherwise
    // the request keeps its default placement.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        request.placement = ui::PlacementOver(*main);
    }
    m_context.services.sheets.Edit(request);
    setEnabled(true);
}

}  // namespace stats

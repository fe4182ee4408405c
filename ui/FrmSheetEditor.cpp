/*
 * A dialog that shows a core::Sheet in an editable table and can add and delete rows, open a
 * workbook into the grid, save it as .xlsx or .csv, export it to PDF, preview it and print it.
 * SetSheet rebuilds the grid, styles the label column and applies column widths, and that in turn
 * fits the row heights. Sheet() reads the grid back cell by cell. Saving, PDF export, preview and
 * printing all work from the grid's current contents and shown column widths. The window takes its
 * geometry from the request's placement, or otherwise opens at 800×560.
 */
#include "ui/FrmSheetEditor.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "core/sheet/WorkbookFile.h"
#include "ui/PrivatePrinting.h"
#include "ui/SheetPrinting.h"

namespace ui {

namespace {

constexpr int DefaultRowHeight = 24;
// Without widths from the caller the columns fit their texts up to this width; longer texts wrap.
constexpr int WidestFittedColumn = 320;
// Fitting the rows to wrapped texts measures every cell: beyond this many rows they keep one line.
constexpr int MostFittedRows = 2000;
// This fill is paired with white text on column 0 whenever the request asks for a label column.
const QColor LabelFill(51, 153, 102);

// Returns the extension with its dot, lowercased, e.g. "Report.XLSX" gives ".xlsx". A path without
// an extension gives "".
std::string LowerEnding(const std::string& path) {
    std::string ending = std::filesystem::path(path).extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending;
}

}  // namespace

TfrmSheetEditor::TfrmSheetEditor(SheetEditorRequest request, IFileDialogs& files, IMessageBox& messages,
                                 IModalRunner& modal, QWidget* parent)
    : QDialog(parent), m_request(std::move(request)), m_files(files), m_messages(messages), m_modal(modal) {
    setWindowTitle(QStringLiteral("表格编辑器 - ") + QString::fromStdString(m_request.title));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    BuildToolBar();
    m_grdSheet = new QTableWidget(this);
    m_grdSheet->setObjectName(QStringLiteral("grdSheet"));
    m_grdSheet->verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    m_grdSheet->verticalHeader()->setMinimumSectionSize(DefaultRowHeight);
    m_grdSheet->horizontalHeader()->setStretchLastSection(true);
    // Long texts (the summary sheets' values) wrap in their cells instead of ending in "...".
    m_grdSheet->setWordWrap(true);
    m_grdSheet->setTextElideMode(Qt::ElideNone);
    // A narrower column makes wrapped text need more lines, so every column resize re-fits the row
    // heights. ApplyColumnWidths suppresses this while it sets widths itself.
    connect(m_grdSheet->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { FitRowHeights(); });
    // BuildToolBar must already have run. The toolbar it created is the only QToolBar child, so
    // findChild returns it.
    layout->addWidget(findChild<QToolBar*>());
    layout->addWidget(m_grdSheet, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The saved placement is used only when both its width and height are positive.
    if (m_request.placement && m_request.placement->width > 0 && m_request.placement->height > 0) {
        const auto& place = *m_request.placement;
        setGeometry(place.left, place.top, place.width, place.height);
    } else {
        resize(800, 560);
    }
    SetSheet(m_request.sheet);
}

void TfrmSheetEditor::BuildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action gets its text, object name, shortcut and handler. An empty QKeySequence means no
    // shortcut.
    const auto add = [this, bar](const char* text, QKeySequence keys, void (TfrmSheetEditor::*handler)(),
                                 const char* name) {
        auto* action = bar->addAction(QString::fromUtf8(text));
        action->setObjectName(name);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    m_acOpen = add("打开(&O)", QKeySequence::Open, &TfrmSheetEditor::ac_OpenExecute, "ac_Open");
    m_acSave = add("另存为(&S)", QKeySequence::Save, &TfrmSheetEditor::ac_SaveExecute, "ac_Save");
    m_acExportPdf =
        add("导出 PDF(&D)", QKeySequence(), &TfrmSheetEditor::ac_ExportPdfExecute, "ac_ExportPdf");
    bar->addSeparator();
    m_acPreview = add("打印预览(&V)", QKeySequence(), &TfrmSheetEditor::ac_PreviewExecute, "ac_Preview");
    m_acPrint = add("打印(&P)", QKeySequence::Print, &TfrmSheetEditor::ac_PrintExecute, "ac_Print");
    bar->addSeparator();
    m_acAddRow = add("插入行(&I)", QKeySequence(), &TfrmSheetEditor::ac_AddRowExecute, "ac_AddRow");
    m_acDeleteRow = add("删除行(&R)", QKeySequence(), &TfrmSheetEditor::ac_DeleteRowExecute, "ac_DeleteRow");
}

// A cell without an item reads as an empty string, so every row has exactly columnCount cells
// before TrimEmptyEdges is applied.
core::Sheet TfrmSheetEditor::Sheet() const {
    core::Sheet sheet;
    for (int row = 0; row < m_grdSheet->rowCount(); ++row) {
        core::Sheet::Row cells;
        for (int column = 0; column < m_grdSheet->columnCount(); ++column) {
            const QTableWidgetItem* item = m_grdSheet->item(row, column);
            cells.push_back(item ? item->text().toStdString() : std::string());
        }
        sheet.AddRow(std::move(cells));
    }
    sheet.TrimEmptyEdges();
    return sheet;
}

void TfrmSheetEditor::SetSheet(const core::Sheet& sheet) {
    // clear drops the old items and header labels. Columns are then named by core::ColumnName of
    // their index.
    m_grdSheet->clear();
    m_grdSheet->setRowCount(static_cast<int>(sheet.RowCount()));
    m_grdSheet->setColumnCount(static_cast<int>(sheet.ColumnCount()));
    QStringList headers;
    for (std::size_t column = 0; column < sheet.ColumnCount(); ++column) {
        headers << QString::fromStdString(core::ColumnName(column));
    }
    m_grdSheet->setHorizontalHeaderLabels(headers);
    for (std::size_t row = 0; row < sheet.RowCount(); ++row) {
        for (std::size_t column = 0; column < sheet.ColumnCount(); ++column) {
            m_grdSheet->setItem(static_cast<int>(row), static_cast<int>(column),
                                new QTableWidgetItem(QString::fromStdString(sheet.Cell(row, column))));
        }
        StyleLabelCell(static_cast<int>(row));
    }
    ApplyColumnWidths();
}

void TfrmSheetEditor::StyleLabelCell(int row) {
    // This does nothing without a label column or without any column. A missing item is created so
    // that an empty label cell is still coloured.
    if (!m_request.labelColumn || m_grdSheet->columnCount() == 0) {
        return;
    }
    QTableWidgetItem* item = m_grdSheet->item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        m_grdSheet->setItem(row, 0, item);
    }
    item->setBackground(LabelFill);
    item->setForeground(Qt::white);
}

void TfrmSheetEditor::ApplyColumnWidths() {
    // This flag stops the sectionResized handler from fitting rows after each setColumnWidth. One
    // fit runs at the end instead.
    m_settingWidths = true;
    // Without caller widths, columns fit their contents capped at 320, e.g. a 500-pixel text
    // column becomes 320 and its text wraps. With caller widths, only the first min(columns,
    // widths) columns take them.
    if (m_request.columnPixels.empty()) {
        m_grdSheet->resizeColumnsToContents();
        for (int column = 0; column < m_grdSheet->columnCount(); ++column) {
            m_grdSheet->setColumnWidth(column, std::min(m_grdSheet->columnWidth(column), WidestFittedColumn));
        }
    }
    const int count =
        std::min<int>(m_grdSheet->columnCount(), static_cast<int>(m_request.columnPixels.size()));
    for (int column = 0; column < count; ++column) {
        m_grdSheet->setColumnWidth(column, m_request.columnPixels[static_cast<std::size_t>(column)]);
    }
    m_settingWidths = false;
    FitRowHeights();
}

void TfrmSheetEditor::FitRowHeights() {
    // Above 2000 rows the rows keep their current height instead of being measured.
    if (!m_settingWidths && m_grdSheet->rowCount() <= MostFittedRows) {
        m_grdSheet->resizeRowsToContents();
    }
}

std::vector<int> TfrmSheetEditor::ColumnPixels() const {
    std::vector<int> pixels;
    for (int column = 0; column < m_grdSheet->columnCount(); ++column) {
        pixels.push_back(m_grdSheet->columnWidth(column));
    }
    return pixels;
}

// A new document is built from the grid as it is now, with the widths shown.
std::unique_ptr<QTextDocument> TfrmSheetEditor::PrintedDocument() const {
    return SheetDocument(QString::fromStdString(m_request.title), Sheet(), m_request.labelColumn,
                         ColumnPixels());
}

// The sheet name defaults to the title, or "Sheet1" when the title is empty. Shown widths convert
// to characters, e.g. 145 px gives (145−5)/7 = 20. A very narrow column is raised to 1.
core::SheetFormat TfrmSheetEditor::SaveFormat() const {
    core::SheetFormat format = m_request.format;
    if (format.sheetName.empty()) {
        format.sheetName = m_request.title.empty() ? std::string("Sheet1") : m_request.title;
    }
    if (format.columnWidths.empty()) {
        // The widths shown, in characters of the workbook's default font (7 pixels each and a
        // margin of 5).
        for (int column = 0; column < m_grdSheet->columnCount(); ++column) {
            format.columnWidths.push_back(std::max(1.0, (m_grdSheet->columnWidth(column) - 5) / 7.0));
        }
    }
    return format;
}

// For example, an empty title with ".xlsx" gives "表格.xlsx".
std::string TfrmSheetEditor::ProposedName(const char* ending) const {
    const std::string title = m_request.title.empty() ? std::string("表格") : m_request.title;
    return title + ending;
}

void TfrmSheetEditor::ac_OpenExecute() {
    const auto path = m_files.OpenFile({.title = "打开表格",
                                        .folder = "",
                                        .fileName = "",
                                        .filter = "表格文件 (*.xlsx *.xls *.csv);;所有文件 (*)"});
    if (!path) {
        return;
    }
    try {
        // SetSheet runs only after ReadWorkbook returns, so a file that fails to read leaves the
        // grid unchanged.
        SetSheet(core::ReadWorkbook(*path));
    } catch (const std::exception& error) {
        m_messages.Tell(MessageKind::Error, error.what());
    }
}

void TfrmSheetEditor::ac_SaveExecute() {
    auto path = m_files.SaveFile({.title = "保存表格",
                                  .folder = "",
                                  .fileName = ProposedName(".xlsx"),
                                  .filter = "Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)"});
    if (!path) {
        return;
    }
    // A name with no extension gets .xlsx, e.g. "report" becomes "report.xlsx". Any other
    // extension is kept and checked below.
    if (LowerEnding(*path).empty()) {
        *path += ".xlsx";
    }
    if (!core::IsWritableWorkbookName(*path)) {
        m_messages.Tell(MessageKind::Error, "只能保存为 .xlsx 或 .csv 文件：" + *path);
        return;
    }
    try {
        core::WriteWorkbook(Sheet(), *path, SaveFormat());
    } catch (const std::exception& error) {
        m_messages.Tell(MessageKind::Error, error.what());
    }
}

void TfrmSheetEditor::ac_ExportPdfExecute() {
    auto path = m_files.SaveFile(
        {.title = "导出 PDF", .folder = "", .fileName = ProposedName(".pdf"), .filter = "PDF 文件 (*.pdf)"});
    if (!path) {
        return;
    }
    // Any other ending gets .pdf appended, e.g. "a.txt" becomes "a.txt.pdf".
    if (LowerEnding(*path) != ".pdf") {
        *path += ".pdf";
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(*path));
    try {
        // Success is judged only by whether a file exists at the path afterwards, so the exception
        // itself is not shown.
        PrintPrivately(printer, [this](QPrinter& target) { PrintTo(target); });
    } catch (const std::exception&) {
        // Said below: the file is not there.
    }
    if (!std::filesystem::exists(*path)) {
        m_messages.Tell(MessageKind::Error, "无法写入文件：" + *path);
    }
}

void TfrmSheetEditor::ac_PreviewExecute() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    // The preview asks for pages whenever it redraws, so it always prints the grid's contents at
    // that moment.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PrintTo(*target); });
    m_modal.Run(preview);
}

void TfrmSheetEditor::ac_PrintExecute() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    // Printing happens only when the dialog was accepted. A cancelled dialog prints nothing and
    // shows no message.
    if (m_modal.Run(dialog) == QDialog::Accepted) {
        try {
            PrintPrivately(printer, [this](QPrinter& target) { PrintTo(target); });
        } catch (const std::exception& error) {
            m_messages.Tell(MessageKind::Error, error.what());
        }
    }
}

void TfrmSheetEditor::ac_AddRowExecute() {
    // The new row goes after the current row, or at the end when there is none. A grid with no
    // columns gets one so the new row has a cell to style.
    const int row = m_grdSheet->currentRow() < 0 ? m_grdSheet->rowCount() : m_grdSheet->currentRow() + 1;
    m_grdSheet->insertRow(row);
    if (m_grdSheet->columnCount() == 0) {
        m_grdSheet->setColumnCount(1);
    }
    StyleLabelCell(row);
}

void TfrmSheetEditor::ac_DeleteRowExecute() {
    // With no current row, nothing is removed.
    const int row = m_grdSheet->currentRow();
    if (row >= 0) {
        m_grdSheet->removeRow(row);
    }
}

void TfrmSheetEditor::PrintTo(QPrinter& printer) const {
    // The temporary document is freed when this statement ends, after printing.
    PrintedDocument()->print(&printer);
}

}  // namespace ui

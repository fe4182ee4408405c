#pragma once
// "表格编辑器": a grid of text cells with the commands to load a workbook, save it as .xlsx or CSV,
// export it as PDF, preview and print it, and add or remove rows. "确定" accepts the sheet shown.

#include <QDialog>
#include <memory>
#include <vector>

#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/ModalRunner.h"
#include "ui/SheetEditor.h"

class QAction;
class QPrinter;
class QTableWidget;
class QTextDocument;

namespace ui {

class TfrmSheetEditor : public QDialog {
    Q_OBJECT
public:
    TfrmSheetEditor(SheetEditorRequest request, IFileDialogs& files, IMessageBox& messages,
                    IModalRunner& modal, QWidget* parent = nullptr);

    // The cells shown, trailing empty rows and columns removed.
    core::Sheet Sheet() const;
    void SetSheet(const core::Sheet& sheet);

    void ac_OpenExecute();
    void ac_SaveExecute();
    void ac_ExportPdfExecute();
    void ac_PreviewExecute();
    void ac_PrintExecute();
    void ac_AddRowExecute();
    void ac_DeleteRowExecute();

    // Draws the sheet on a printer (a PDF file is a printer too), with the column widths shown.
    void PrintTo(QPrinter& printer) const;
    std::unique_ptr<QTextDocument> PrintedDocument() const;
    // The widths of the columns shown, in pixels, from the first.
    std::vector<int> ColumnPixels() const;

private:
    QTableWidget* m_grdSheet = nullptr;
    QAction* m_acOpen = nullptr;
    QAction* m_acSave = nullptr;
    QAction* m_acExportPdf = nullptr;
    QAction* m_acPreview = nullptr;
    QAction* m_acPrint = nullptr;
    QAction* m_acAddRow = nullptr;
    QAction* m_acDeleteRow = nullptr;

    void BuildToolBar();
    void ApplyColumnWidths();
    void FitRowHeights();
    void StyleLabelCell(int row);
    std::string ProposedName(const char* ending) const;
    // The request's workbook format with the sheet name and column widths filled in.
    core::SheetFormat SaveFormat() const;

    SheetEditorRequest m_request;
    IFileDialogs& m_files;
    IMessageBox& m_messages;
    IModalRunner& m_modal;
    bool m_settingWidths = false;  // the rows are fitted once after all columns took their widths
};

}  // namespace ui

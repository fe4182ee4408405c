#pragma once
// The two-column summary sheet window shared by "全局统计" (TfrmStatsIt) and the user sheet
// (TfrmStatsUser): a label and a value per row, built once when shown; "表格输出" copies it into
// the sheet editor.

#include <QDialog>
#include <functional>

#include "core/stats/SummarySheet.h"
#include "ui/WindowContext.h"

class QAction;
class QTableWidget;

namespace stats {

class TSummarySheetForm : public QDialog {
    Q_OBJECT
public:
    const core::SummarySheet& Sheet() const { return m_sheet; }

protected:
    using Builder = std::function<void(core::TSqliteConnection&, core::SummarySheet&)>;
    TSummarySheetForm(ui::TWindowContext& context, QSize clientSize, QWidget* parent);
    // The builder of the sheet to show, chosen by the derived window before FormShow.
    virtual Builder SheetBuilder() = 0;

    void showEvent(QShowEvent* event) override;
    ui::TWindowContext& m_context;

private:
    // Builds the sheet (errors are logged, the rows built so far stay).
    void FormShow();
    void ac_EditExecute();
    void ShowRows();

    QTableWidget* grdSheet;
    QAction* ac_Edit;  // "表格输出"

    core::SummarySheet m_sheet;
    bool m_built = false;
};

}  // namespace stats

/*
 * Builds the browser's tool bar above the grid and navigator it inherits, and wires each action to
 * a handler working on the data set named by the window's definition. Find, fetch-all and filter
 * go through WithMainDisabled, which first settles unstored edits and turns the main window off
 * while the data set is queried. A throw there closes the data set and is shown. Deleting all rows
 * steps the shared progress dialog as rows go, then refreshes this data set and those the
 * definition lists for it. A navigator delete refreshes the definition's other list. Columns and
 * lookup delegates also come from the definition.
 */
#include "admin/FrmDBBrowser.h"

#include <QBoxLayout>

#include "admin/LookupDelegate.h"
#include "core/AsciiText.h"
#include "core/admin/ListedRowDeletion.h"
#include "core/admin/QuestionnaireDeletion.h"

namespace admin {

using core::MessageKind;

// The definition is looked up once from the data set id and held by reference for the window's
// life; every caption, column and refresh list below is read from it.
TfrmDBBrowser::TfrmDBBrowser(core::admin::TDataSet dataSet, TdmMain& dataModule, ui::IMessageBox& messages,
                             ui::IProgressDialog& progress, std::function<void()> openImport, QWidget* parent)
    : TfrmDBAdmin(messages, false, parent),
      m_definition(core::admin::Definition(dataSet)),
      m_data(dataModule),
      m_progress(progress),
      m_openImport(std::move(openImport)) {
    const core::admin::TBrowser& browser = m_definition.browser;
    setWindowTitle(QString::fromStdString(m_definition.title));
    tbrBrowser = new QToolBar(this);
    tbrBrowser->setObjectName(QStringLiteral("tbrBrowser"));
    txtFind = new QLineEdit(tbrBrowser);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setMaximumWidth(220);
    tbrBrowser->addWidget(txtFind);
    ac_Find = AddAction(browser.findCaption, "ac_Find");
    ac_FetchAll = AddAction(browser.fetchAllCaption, "ac_FetchAll");
    // Only a definition with a filter caption gets the filter action; otherwise ac_Filter stays
    // null and nothing is connected to it.
    if (!browser.filter.caption.empty()) {
        ac_Filter = AddAction(browser.filter.caption, "ac_Filter");
        connect(ac_Filter, &QAction::triggered, this, [this] { ac_FilterExecute(); });
    }
    ac_DeleteAll = AddAction("删除全部", "ac_DeleteAll");
    // With an empty opener act_AddUsers stays null and unconnected, so m_openImport is only ever
    // called when it holds a function.
    if (m_openImport) {
        act_AddUsers = AddAction("批量导入", "act_AddUsers");
        connect(act_AddUsers, &QAction::triggered, this, [this] { act_AddUsersExecute(); });
    }
    connect(ac_Find, &QAction::triggered, this, [this] { ac_FindExecute(); });
    // Pressing Enter in the search box runs the same find as the button.
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { ac_FindExecute(); });
    connect(ac_FetchAll, &QAction::triggered, this, [this] { ac_FetchAllExecute(); });
    connect(ac_DeleteAll, &QAction::triggered, this, [this] { ac_DeleteAllExecute(); });
    // Inserted at position 0 so the tool bar sits above the grid and navigator; the cast relies on
    // the base window having laid itself out with a box layout.
    static_cast<QBoxLayout*>(layout())->insertWidget(0, tbrBrowser);

    SetDataSet(&dataModule.DataSet(dataSet));
    SetUpColumns();
}

QAction* TfrmDBBrowser::AddAction(const std::string& caption, const char* name) {
    QAction* action = tbrBrowser->addAction(QString::fromStdString(caption));
    action->setObjectName(QString::fromUtf8(name));
    return action;
}

// Columns appear in the definition's order. Each Lookup column also gets a TLookupDelegate that
// reads its list through the host's database each time a cell is edited; per the base window's
// header, the window owns these delegates.
void TfrmDBBrowser::SetUpColumns() {
    std::vector<std::string> order;
    for (const auto& column : m_definition.columns) {
        order.push_back(column.field);
        if (column.kind == core::admin::TColumnKind::Lookup) {
            SetFieldDelegate(column.field,
                             new TLookupDelegate(m_data.Host().database, column.lookup, Messages()));
        }
    }
    SetColumnOrder(std::move(order));
}

// Returns without running work when SettleEdits refuses, so a search never drops a pending row
// unasked. A thrown std::exception closes the data set and is shown as an error, and the main
// window is enabled again after success or such a failure.
void TfrmDBBrowser::WithMainDisabled(const std::function<void()>& work) {
    if (!SettleEdits()) {
        return;
    }
    m_enableMain(false);
    try {
        work();
    } catch (const std::exception& error) {
        DataSet()->Close();
        Messages().Tell(MessageKind::Error, error.what());
    }
    m_enableMain(true);
}

void TfrmDBBrowser::ac_FindExecute() {
    // The search box text is passed as typed, empty included.
    WithMainDisabled([this] { DataSet()->Search(txtFind->text().toStdString()); });
}

void TfrmDBBrowser::ac_FetchAllExecute() {
    WithMainDisabled([this] {
        // The search box is cleared first so it no longer shows a search once the default query is
        // back.
        txtFind->clear();
        DataSet()->SetDefaultQuery();
    });
}

void TfrmDBBrowser::ac_FilterExecute() {
    WithMainDisabled([this] {
        // The data set is given the current row and the caption now shown, and the text it returns
        // becomes the new caption, so the action's label follows what the data set reports.
        ac_Filter->setText(QString::fromStdString(
            DataSet()->ApplyFilterAction(CurrentRow(), ac_Filter->text().toStdString())));
    });
}

void TfrmDBBrowser::act_AddUsersExecute() {
    // The import runs without settling edits or disabling the main window; afterwards only this
    // window's data set is read again. Failures of that refresh are shown, but the opener itself
    // is called outside the try block.
    m_openImport();
    try {
        m_data.RefreshIfOpen(m_definition.dataSet);
    } catch (const std::exception& error) {
        Messages().Tell(MessageKind::Error, error.what());
    }
}

// Refused confirmation: nothing happens. The whole window is disabled for the deletion and enabled
// again on success or failure.
void TfrmDBBrowser::ac_DeleteAllExecute() {
    if (!Messages().Ask(MessageKind::Confirmation, "确定删除全部记录？")) {
        return;
    }
    setEnabled(false);
    try {
        // Keys are read before anything is deleted, so the progress range equals their count; e.g.
        // 250 keys give the range 0 to 250.
        const std::vector<std::int64_t> keys = DataSet()->AllKeys();
        ui::ProgressHider hider(m_progress);
        m_progress.SetRange(0, static_cast<int>(keys.size()));
        m_progress.SetPosition(0);
        m_progress.Show();
        // One step is made before DeleteListed starts; the callback below makes one more each time
        // DeleteListed calls it.
        ui::StepProgress(m_progress);
        // Grid repaints are off during the deletion so removed rows do not redraw one by one; both
        // this path and the catch turn them on again.
        grdData->setUpdatesEnabled(false);
        // Questions from DeleteListed are asked as warnings, and the administrator's answer is
        // returned to it as a bool.
        DataSet()->DeleteListed(
            keys,
            [this](const std::string& question) { return Messages().Ask(MessageKind::Warning, question); },
            [this] { ui::StepProgress(m_progress); });
        grdData->setUpdatesEnabled(true);
        // This data set is read again first, then each data set the definition names for after a
        // delete-all.
        RefreshAll({m_definition.dataSet});
        RefreshAll(m_definition.browser.refreshAfterDeleteAll);
    } catch (const std::exception& error) {
        grdData->setUpdatesEnabled(true);
        Messages().Tell(MessageKind::Error, error.what());
    }
    setEnabled(true);
}

// Called by the base window after a navigator delete; it uses the definition's refreshAfterDelete
// list, not the delete-all one.
void TfrmDBBrowser::AfterNavigatorDelete() {
    RefreshAll(m_definition.browser.refreshAfterDelete);
}

void TfrmDBBrowser::RefreshAll(const std::vector<core::admin::TDataSet>& dataSets) {
    // Data sets are refreshed in list order; a throw stops the loop and goes to the caller.
    for (const auto dataSet : dataSets) {
        m_data.RefreshIfOpen(dataSet);
    }
}

}  // namespace admin

#pragma once
// A table browser with a tool bar ("用户资料", "参加用户", "用户评价", "问题管理", "问卷原型",
// "问卷在线"): search box, find, fetch all, the filter of its definition, "删除全部", and, given an
// import to open, "批量导入". What each offers comes from its data set's definition.

#include <QLineEdit>
#include <functional>

#include "admin/DmMain.h"
#include "admin/FrmDBAdmin.h"
#include "ui/ProgressDialog.h"

namespace admin {

class TfrmDBBrowser : public TfrmDBAdmin {
    Q_OBJECT
public:
    // openImport: what "批量导入" opens; none: no such action. The data set is read again after it.
    TfrmDBBrowser(core::admin::TDataSet dataSet, TdmMain& dataModule, ui::IMessageBox& messages,
                  ui::IProgressDialog& progress, std::function<void()> openImport = {},
                  QWidget* parent = nullptr);

    // Disables and enables the main window around long work.
    void SetMainWindowEnabler(std::function<void(bool)> enable) { m_enableMain = std::move(enable); }

protected:
    void AfterNavigatorDelete() override;

private:
    void SetUpColumns();
    void ac_FindExecute();
    void ac_FetchAllExecute();
    void ac_FilterExecute();
    void ac_DeleteAllExecute();
    void act_AddUsersExecute();
    // Runs work with the main window disabled; a failure is shown as an error.
    void WithMainDisabled(const std::function<void()>& work);
    void RefreshAll(const std::vector<core::admin::TDataSet>& dataSets);
    QAction* AddAction(const std::string& caption, const char* name);

    const core::admin::TTableDefinition& m_definition;
    TdmMain& m_data;
    ui::IProgressDialog& m_progress;
    std::function<void(bool)> m_enableMain = [](bool) {};
    std::function<void()> m_openImport;

    QToolBar* tbrBrowser;
    QLineEdit* txtFind;
    QAction* ac_Find;
    QAction* ac_FetchAll;
    QAction* ac_Filter = nullptr;
    QAction* ac_DeleteAll;
    QAction* act_AddUsers = nullptr;
};

}  // namespace admin

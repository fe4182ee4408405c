#pragma once
// The six table browsers with a tool bar ("用户资料", "参加用户", "用户评价", "问题管理", "问卷原型",
// "问卷在线"): search box, find, fetch all, filter by the current row (or the topic toggle),
// "删除全部", and in the user browser "批量导入".

#include <QLineEdit>
#include <functional>

#include "admin/DmMain.h"
#include "admin/FrmDBAdmin.h"
#include "ui/ProgressDialog.h"

namespace admin {

enum class TBrowserKind { User, JoinUser, UserEvaluation, Question, Questionnaire, Topic };

class TfrmDBBrowser : public TfrmDBAdmin {
    Q_OBJECT
public:
    TfrmDBBrowser(TBrowserKind kind, TdmMain& dataModule, ui::IMessageBox& messages,
                  ui::IProgressDialog& progress, QWidget* parent = nullptr);

    TBrowserKind Kind() const { return m_kind; }
    // Disables and enables the main window around long work.
    void SetMainWindowEnabler(std::function<void(bool)> enable) { m_enableMain = std::move(enable); }
    // What "批量导入" opens (the user browser only); qryUser is refreshed after it.
    void SetImportOpener(std::function<void()> open) { m_openImport = std::move(open); }

    QToolBar* tbrBrowser;
    QLineEdit* txtFind;
    QAction* ac_Find;
    QAction* ac_FetchAll;
    QAction* ac_Filter = nullptr;  // ac_FilterTopic / ac_FilterQustionnaire
    QAction* ac_DeleteAll;
    QAction* act_AddUsers = nullptr;

    void ac_FindExecute();
    void ac_FetchAllExecute();
    void ac_FilterExecute();
    void ac_DeleteAllExecute();

protected:
    void AfterNavigatorDelete() override;

private:
    void SetUpColumns();
    // Runs work with the main window disabled; a failure is shown as an error.
    void WithMainDisabled(const std::function<void()>& work);
    void RefreshAll(const std::vector<std::string>& names);

    TBrowserKind m_kind;
    TdmMain& m_data;
    ui::IProgressDialog& m_progress;
    std::function<void(bool)> m_enableMain = [](bool) {};
    std::function<void()> m_openImport = [] {};
};

// The data set name and window title of a browser.
const char* BrowserDataSet(TBrowserKind kind);
const char* BrowserTitle(TBrowserKind kind);

}  // namespace admin

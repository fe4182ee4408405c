#pragma once
// The server console: the service bar (settings and the button that starts and stops the service,
// the maintenance menu) above the paged lists of published questionnaires (topics) and of
// questionnaire prototypes. The parts do the work. Every control carries a stable object name, and the
// handlers are named after the controls, so each behaviour is found by its name.

#include <QWidget>
#include <memory>

#include "console/ConsoleContext.h"
#include "console/DatabaseMaintenance.h"
#include "console/ListActions.h"
#include "console/ListButtons.h"
#include "console/ListsView.h"
#include "console/MaintenanceHost.h"
#include "console/QuestionnaireFileActions.h"
#include "console/QuestionnairePanel.h"
#include "console/ServiceBar.h"
#include "console/TopicPanel.h"

class QAction;
class QMenu;
class QSplitter;
class QTreeWidget;

namespace console {

class TfrmSettings : public QWidget, private IMaintenanceHost, private IListsView {
    Q_OBJECT

public:
    explicit TfrmSettings(TConsoleContext context, QWidget* parent = nullptr);
    ~TfrmSettings() override;

    // Reloads the category selector and both lists with their default queries when ListsStale is
    // set, then clears it.
    void ReloadIfStale();
    // What the main window runs each time it shows the console: ReloadIfStale, then each list is
    // read again when the database changed since it was read (keeping its page and selected row).
    void ShowCurrentData();
    void LoadCategoryFilter() { m_questionnairePanel->LoadCategoryFilter(); }
    void LoadQuestionnaireList() { m_questionnairePanel->Paged().Load(); }
    void ShowQuestionnairePage(int n) { m_questionnairePanel->Paged().ShowPage(n); }
    void LoadTopicList() { m_topicPanel->Paged().Load(); }
    void ShowTopicPage(int n) { m_topicPanel->Paged().ShowPage(n); }

    void SetServiceControls(bool enabled);
    // The texts the main window stores in Config.ini when it closes.
    QString AddressText() const;
    QString PortText() const;
    QString TemplateText() const;
    bool RegistrationAllowed() const;

    // Handlers, public so the main window and tests can run them as the controls do.
    void ac_ServiceExecute();
    void ac_FindExecute() { m_questionnairePanel->ac_FindExecute(); }
    void ac_TopicFindExecute() { m_topicPanel->ac_TopicFindExecute(); }
    void selFilterTopicsChange(int index) { m_topicPanel->selFilterTopicsChange(index); }
    void selIPExit() { m_serviceBar->selIPExit(); }
    void txtPortExit() { m_serviceBar->txtPortExit(); }
    void txtPortChange() { m_serviceBar->txtPortChange(); }
    void lstTopicsMouseUp(const QPoint& position);
    void ac_CreateQuestionnaireExecute() { m_actions->CreateQuestionnaire(); }
    void ac_EditQuestionnaireExecute();
    void ac_DeleteQuestionnaireExecute();
    void ac_ToTopicExecute();
    void ac_TopicEditExecute();
    void ac_TopicDeleteExecute();
    // The visibility rules of the two list menus, applied each time one opens.
    void UpdateQuestionnaireMenu();
    void UpdateTopicMenu();

    TDatabaseMaintenance& Maintenance() { return *m_maintenance; }
    const core::TPagedResult& TopicResult() const { return m_topicPanel->Paged().Result(); }
    const core::TPagedResult& QuestionnaireResult() const { return m_questionnairePanel->Paged().Result(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NameListComponents();
    void ConnectLists();
    QMenu* BuildMaintenanceMenu();
    void BuildMenus();
    void BuildButtonBars();
    void ShowServiceState(bool running);
    bool StartService();

    // IMaintenanceHost
    void SetMainWindowEnabled(bool enabled) override { m_context.host.SetMainWindowEnabled(enabled); }
    void CloseDataWindows() override { m_context.host.CloseData(); }
    void OpenDataWindows() override { m_context.host.OpenData(); }
    bool DatabaseOpen() const override { return m_context.window.database.IsOpen(); }
    core::TSqliteDB& Database() override { return m_context.window.database.Db(); }
    void CloseDatabase() override;
    void OpenDatabase() override;
    void ReloadLists() override;

    // IListsView
    void SetListsEnabled(bool enabled) override { setEnabled(enabled); }
    void FindQuestionnaires() override { ac_FindExecute(); }
    void ReloadQuestionnaires(bool keepPage) override { m_questionnairePanel->Paged().Reload(keepPage); }
    void ReloadTopics(bool keepPage) override { m_topicPanel->Paged().Reload(keepPage); }
    void RefreshQuestionnaireRow(std::int64_t questionnaireId) override;
    void RefreshTopicRow(std::int64_t topicId) override;

    TConsoleContext m_context;
    QSplitter* m_splitter = nullptr;
    QTreeWidget* m_lstTopics = nullptr;
    QTreeWidget* m_lstQuestionnaire = nullptr;
    QMenu* m_mnuQuestionnaire = nullptr;
    QMenu* m_mnuTopic = nullptr;
    QAction* m_acTopicService = nullptr;  // the service entry of the topic menu
    QAction* m_acCreateQuestionnaire = nullptr;
    QAction* m_acEditQuestionnaire = nullptr;
    QAction* m_acDeleteQuestionnaire = nullptr;
    QAction* m_acExportQuestionnaire = nullptr;
    QAction* m_acImportQuestionnaire = nullptr;
    QAction* m_acToTopic = nullptr;
    QAction* m_acTopicEdit = nullptr;
    QAction* m_acTopicDelete = nullptr;
    TServiceBar* m_serviceBar = nullptr;
    TTopicPanel* m_topicPanel = nullptr;
    TQuestionnairePanel* m_questionnairePanel = nullptr;
    std::unique_ptr<TListActions> m_actions;
    std::unique_ptr<TQuestionnaireFileActions> m_fileActions;
    std::unique_ptr<TDatabaseMaintenance> m_maintenance;
};

}  // namespace console

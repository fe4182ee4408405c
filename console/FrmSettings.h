#pragma once
// The server console: the service settings and the button that starts and stops the service, the
// database maintenance menu, and the paged lists of published questionnaires (topics) and of
// questionnaire prototypes.

#include <QWidget>
#include <memory>

#include "console/ConsoleContext.h"
#include "console/DatabaseMaintenance.h"
#include "console/ListQuery.h"
#include "console/MaintenanceHost.h"
#include "console/PagedResult.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace console {

class TPagerBar;

class TfrmSettings : public QWidget, private IMaintenanceHost {
    Q_OBJECT

public:
    TfrmSettings(TConsoleContext context, QWidget* parent = nullptr);
    ~TfrmSettings() override;

    // The editors behind the list menus; without them the entries do nothing.
    void SetEditors(IEditorHooks* editors) { m_editors = editors; }

    // Reloads the category selector and both lists with their default queries when ListsStale is
    // set, then clears it.
    void ReloadIfStale();
    void LoadCategoryFilter();
    void LoadQuestionnaireList();
    void ShowQuestionnairePage(int n);
    void LoadTopicList();
    void ShowTopicPage(int n);

    void SetServiceControls(bool enabled);
    // The texts the main window stores in Config.ini when it closes.
    QString AddressText() const;
    QString PortText() const;
    QString TemplateText() const;

    // Handlers, public so the main window and tests can run them as the controls do.
    void ac_ServiceExecute();
    void ac_FindExecute();
    void ac_TopicFindExecute();
    void selFilterTopicsChange(int index);
    void selIPExit();
    void txtPortExit();
    void txtPortChange();
    void lstTopicsMouseUp(const QPoint& position);
    void ac_CreateQuestionnaireExecute();
    void ac_EditQuestionnaireExecute();
    void ac_DeleteQuestionnaireExecute();
    void ac_ToTopicExecute();
    void ac_TopicEditExecute();
    void ac_TopicDeleteExecute();
    // The visibility rules of the two list menus, applied each time one opens.
    void UpdateQuestionnaireMenu();
    void UpdateTopicMenu();

    // Where a row's check box is drawn, in the list's viewport.
    static QRect CheckBoxRect(QTreeWidget& list, QTreeWidgetItem& item);

    TDatabaseMaintenance& Maintenance() { return *m_maintenance; }
    const TPagedResult& TopicResult() const { return m_topicResult; }
    const TPagedResult& QuestionnaireResult() const { return m_questionnaireResult; }

    // Components, named as the administrator's manual names them.
    QComboBox* selIP = nullptr;
    QLineEdit* txtPort = nullptr;
    QComboBox* selTemplate = nullptr;
    QToolButton* btnService = nullptr;
    QToolButton* btnQuick = nullptr;
    QWidget* pnlTopic = nullptr;
    QWidget* pnlQuestionnaire = nullptr;
    QSplitter* splitter = nullptr;

    QTreeWidget* lstTopics = nullptr;
    TPagerBar* topicPager = nullptr;
    QComboBox* selTopicPageNum = nullptr;
    QLabel* lblTopicTotal = nullptr;
    QComboBox* selFilterTopics = nullptr;
    QLineEdit* txtTopicTitle = nullptr;
    QToolButton* btnTopicFind = nullptr;
    QCheckBox* chkHomePage = nullptr;

    QTreeWidget* lstQuestionnaire = nullptr;
    TPagerBar* questionnairePager = nullptr;
    QComboBox* selPageNum = nullptr;
    QLabel* lblTotal = nullptr;
    QComboBox* selCategory = nullptr;
    QLineEdit* txtTitle = nullptr;
    QToolButton* btnFind = nullptr;

    QAction* ac_Service = nullptr;
    QAction* ac_TopicService = nullptr;  // the service entry of the topic menu
    QAction* ac_ZipData = nullptr;
    QAction* ac_ClearData = nullptr;
    QAction* ac_BackupData = nullptr;
    QAction* ac_RestoreData = nullptr;
    QAction* ac_First = nullptr;
    QAction* ac_Prev = nullptr;
    QAction* ac_Next = nullptr;
    QAction* ac_Last = nullptr;
    QAction* ac_Find = nullptr;
    QAction* ac_TopicFirst = nullptr;
    QAction* ac_TopicPrev = nullptr;
    QAction* ac_TopicNext = nullptr;
    QAction* ac_TopicLast = nullptr;
    QAction* ac_TopicFind = nullptr;
    QAction* ac_CreateQuestionnaire = nullptr;
    QAction* ac_EditQuestionnaire = nullptr;
    QAction* ac_DeleteQuestionnaire = nullptr;
    QAction* ac_ToTopic = nullptr;
    QAction* ac_TopicEdit = nullptr;
    QAction* ac_TopicDelete = nullptr;
    QMenu* mnuQuick = nullptr;
    QMenu* mnuQuestionnaire = nullptr;
    QMenu* mnuTopic = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    QWidget* BuildTopicPanel();
    QWidget* BuildQuestionnairePanel();
    void BuildMenus();
    void ReadSettings();
    void ShowServiceState(bool running);
    QTreeWidgetItem* SelectedTopic() const;
    QTreeWidgetItem* SelectedQuestionnaire() const;
    void FillTopicItem(QTreeWidgetItem& item, const std::vector<std::string>& columns, bool active);
    std::string Today() const;

    // IMaintenanceHost
    void SetMainWindowEnabled(bool enabled) override { m_context.host.SetMainWindowEnabled(enabled); }
    void CloseData() override { m_context.host.CloseData(); }
    void OpenData() override { m_context.host.OpenData(); }
    bool DatabaseOpen() const override { return m_context.database.IsOpen(); }
    core::TSqliteDB& Database() override { return m_context.database.Db(); }
    void CloseDatabase() override;
    void OpenDatabase() override;
    void ReloadLists() override;

    TConsoleContext m_context;
    IEditorHooks* m_editors = nullptr;
    std::unique_ptr<TDatabaseMaintenance> m_maintenance;
    TListQuery m_questionnaireQuery;
    TListQuery m_topicQuery;
    TPagedResult m_questionnaireResult;
    TPagedResult m_topicResult;
};

}  // namespace console

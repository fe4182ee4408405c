#pragma once
// "问卷统计分析": the topics with their questions and respondents, the users with the topics they
// took, and from them the summary sheets, question statistics, answer sheets and reports. It
// never writes to the database. What the menus offer and open is decided by core::TStatsPresenter.

#include <QWidget>
#include <functional>
#include <memory>

#include "core/stats/GlobalStatistics.h"
#include "core/stats/StatsPresenter.h"
#include "ui/PagedList.h"
#include "ui/WindowContext.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace stats {

class TfrmStats : public QWidget, private core::IStatsView {
    Q_OBJECT
public:
    TfrmStats(ui::TWindowContext context, std::function<core::ServerState()> serverState,
              QWidget* parent = nullptr);
    ~TfrmStats() override;

    // Reloads both lists (page 1) and empties the detail lists; the filter and search boxes keep
    // their texts.
    void RefreshStatistics();
    // What the main window runs each time it shows the console: the first time RefreshStatistics;
    // afterwards both lists are read again only when the database changed meanwhile, keeping their
    // pages and selected rows (and the details of those rows) where they still exist.
    void ShowCurrentData();

private:
    QWidget* BuildTopicTab();
    QWidget* BuildUserTab();
    void BuildMenus();
    QMenu* BuildMenu(core::ReportSubject subject, QAction*& sheetEntry, const char* name);
    void UpdateMenu(core::ReportSubject subject, QAction& sheetEntry, QMenu& menu);
    void ConnectLists();
    void LoadDetails(QTreeWidget& list, const std::function<std::vector<core::TListRow>()>& read);
    static std::optional<std::int64_t> SelectedRowId(const QTreeWidget& list);

    void selFilterTopicsChange();
    void ac_TopicFindExecute();
    void ac_UsersFindExecute();
    void lstTopicsClick();
    void lstUsersClick();
    void ac_TopicEditExecute();
    void lstQuestionDblClick();
    void lstUserDblClick();
    void lstJoinUserDblClick();

    // core::IStatsView
    std::optional<std::int64_t> SelectedTopic() const override;
    std::optional<std::int64_t> SelectedUser() const override;
    void OpenSummarySheet(core::ReportSubject subject, std::int64_t id) override;
    void OpenReport(const core::Report& report) override;
    void ShowError(const std::string& text) override;

    void OpenAnswerSheet(std::int64_t topicId, std::int64_t joinUserId);
    void OpenQuestionStatistics(std::int64_t topicId, std::int64_t questionId);

    ui::TWindowContext m_context;
    std::function<core::ServerState()> m_serverState;
    std::unique_ptr<core::TStatsPresenter> m_presenter;
    bool m_busy = false;
    bool m_shownOnce = false;  // RefreshStatistics ran once: later showings keep the place

    QTabWidget* pcPanel;
    QWidget* tsGeneral;
    QWidget* tsUser;
    ui::TPagedList* topics;
    ui::TPagedList* users;
    QTreeWidget* lstTopics;
    QTreeWidget* lstQuestion;
    QTreeWidget* lstUser;
    QTreeWidget* lstUsers;
    QTreeWidget* lstJoinUser;
    QComboBox* selFilterTopics;
    QLineEdit* txtTopicTitle;
    QLineEdit* txtUsersTitle;
    QAction* ac_TopicFind;
    QAction* ac_UsersFind;
    QAction* ac_StatsIt;      // "全局统计" of the topic list
    QAction* ac_StatsUser;    // "全局统计" of the user list
    QAction* ac_ServerStats;  // "服务器统计" of the topic list, shown while a topic is selected
    QMenu* mnuStats;
    QMenu* mnuStatsUser;
};

}  // namespace stats

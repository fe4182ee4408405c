#pragma once
// "问卷统计分析": the topics with their questions and respondents, the users with the topics they
// took, and from them the summary sheets, question statistics, answer sheets and reports. It
// never writes to the database.

#include <QWidget>
#include <functional>

#include "core/stats/GlobalStatistics.h"
#include "core/stats/StatsReports.h"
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

class TfrmStats : public QWidget {
    Q_OBJECT
public:
    TfrmStats(ui::TWindowContext context, std::function<core::ServerState()> serverState,
              QWidget* parent = nullptr);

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
    QComboBox* selTopicPageNum;
    QLabel* lblTopicTotal;
    QComboBox* selFilterTopics;
    QLineEdit* txtTopicTitle;
    QComboBox* selUsersPageNum;
    QLabel* lblUsersTotal;
    QLineEdit* txtUsersTitle;

    QAction* ac_TopicFind;
    QAction* ac_UsersFind;
    QAction* ac_StatsIt;
    QAction* ac_StatsUser;
    QAction* ac_OutputStats;
    QAction* act_OutputQuestionnaireStats;
    QAction* ac_OutputScore;
    QAction* ac_OutputQuestionScore;
    QAction* act_OutputUserStats;
    QMenu* mnuStats;
    QMenu* mnuStatsUser;

    // Reloads both lists (page 1) and empties the detail lists; the filter and search boxes keep
    // their texts.
    void RefreshStatistics();

    void selFilterTopicsChange();
    void ac_TopicFindExecute();
    void ac_UsersFindExecute();
    void lstTopicsClick();
    void lstUsersClick();
    void ac_TopicEditExecute();
    void lstQuestionDblClick();
    void lstUserDblClick();
    void lstJoinUserDblClick();
    void ac_StatsItExecute();
    void ac_StatsUserExecute();
    // The report entries: each opens its report in the sheet editor.
    void ac_OutputStatsExecute();
    void act_OutputQuestionnaireStatsExecute();
    void ac_OutputScoreExecute();
    void ac_OutputQuestionScoreExecute();
    void act_OutputUserStatsExecute();
    // Adjusts the entries to the selection, as when the menus open.
    void mnuStatsPopup();
    void mnuStatsUserPopup();

private:
    QWidget* BuildTopicTab();
    QWidget* BuildUserTab();
    void BuildMenus();
    void ConnectLists();
    void LoadDetails(QTreeWidget& list, const std::function<std::vector<core::TListRow>()>& read);
    void ShowReport(const std::function<core::Report(core::TSqliteConnection&)>& build);
    void OpenAnswerSheet(std::int64_t topicId, std::int64_t joinUserId);
    void OpenQuestionStatistics(std::int64_t topicId, std::int64_t questionId);
    static std::optional<std::int64_t> SelectedRowId(const QTreeWidget& list);

    ui::TWindowContext m_context;
    std::function<core::ServerState()> m_serverState;
    bool m_busy = false;
};

}  // namespace stats

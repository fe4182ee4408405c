/*
 * Builds the statistics window: a topics tab and a users tab, each a paged list with detail lists
 * below it. It also serves as the IStatsView of a TStatsPresenter created first in the
 * constructor. Clicking a topic loads its questions and respondents, clicking a user loads the
 * topics that user joined, and double-clicks open modal dialogs for one question's statistics or
 * one answer sheet. The report menus are built once from the presenter's catalogue and adjusted
 * each time they open. The first ShowCurrentData does a full refresh; later calls reload only
 * lists whose data changed, and m_busy keeps them out while a refresh runs.
 */
#include "stats/FrmStats.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>

#include "core/stats/StatsLists.h"
#include "stats/FrmQuestionStats.h"
#include "stats/FrmStatsIt.h"
#include "stats/FrmStatsUser.h"
#include "stats/FrmUserStats.h"
#include "ui/QtSheetEditor.h"

namespace stats {

namespace {

// stretchColumn takes the spare width and every other column fits its contents. The last section
// is kept from stretching as well.
QTreeWidget* DetailList(const QStringList& captions, int stretchColumn, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(captions.size());
    list->setHeaderLabels(captions);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column = 0; column < captions.size(); ++column) {
        list->header()->setSectionResizeMode(
            column, column == stretchColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    list->header()->setStretchLastSection(false);
    // Copies the active highlight colours into the inactive group, so the selected row stays
    // visible when the list loses focus, for example while a dialog opened from it is showing.
    QPalette palette = list->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(palette);
    return list;
}

// With the action as default action, the button follows its text and enabled state and triggers it
// when clicked.
QToolButton* ButtonFor(QAction* action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// Disables the main window while details load; enabled again whatever happens.
class TDisabledWhileLoading {
public:
    // The window is disabled for the guard's lifetime and re-enabled by the destructor, on a
    // normal return or when an exception leaves the scope. Copying is deleted so only one guard
    // re-enables the window.
    explicit TDisabledWhileLoading(QWidget* window) : m_window(window) { m_window->setEnabled(false); }
    ~TDisabledWhileLoading() { m_window->setEnabled(true); }
    TDisabledWhileLoading(const TDisabledWhileLoading&) = delete;
    TDisabledWhileLoading& operator=(const TDisabledWhileLoading&) = delete;

private:
    QWidget* m_window;
};

}  // namespace

TfrmStats::TfrmStats(ui::TWindowContext context, std::function<core::ServerState()> serverState,
                     QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_serverState(std::move(serverState)) {
    core::IStatsView& view = *this;  // the base is private: converted here, inside the class
    // Must come before BuildMenus, since BuildMenu asks m_presenter->Menu for each subject's
    // reports.
    m_presenter = std::make_unique<core::TStatsPresenter>(m_context.database, m_context.log, m_context.clock,
                                                          m_serverState, view);
    setWindowTitle(QStringLiteral("问卷统计分析"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pcPanel = new QTabWidget(this);
    pcPanel->setObjectName(QStringLiteral("pcPanel"));
    pcPanel->setTabPosition(QTabWidget::South);
    tsGeneral = BuildTopicTab();
    tsUser = BuildUserTab();
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    tsUser->setObjectName(QStringLiteral("tsUser"));
    pcPanel->addTab(tsGeneral, QStringLiteral("问卷"));
    pcPanel->addTab(tsUser, QStringLiteral("用户"));
    layout->addWidget(pcPanel);
    BuildMenus();
    ConnectLists();
}

TfrmStats::~TfrmStats() = default;

QWidget* TfrmStats::BuildTopicTab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, tab);
    // The captions, the index 5 (问卷标题 among them) and the row function configure the paged list.
    topics = new ui::TPagedList(
        m_context.database,
        {{QStringLiteral("  序号"), QStringLiteral("上线"), QStringLiteral("验证"), QStringLiteral("重做"),
          QStringLiteral("手批"), QStringLiteral("问卷标题"), QStringLiteral("   题数"),
          QStringLiteral("   总分"), QStringLiteral("   上线日期")},
         5,
         core::StatsTopicRow},
        splitter);
    topics->setObjectName(QStringLiteral("topics"));
    lstTopics = topics->List();
    lstTopics->setObjectName(QStringLiteral("lstTopics"));
    topics->PageSelector()->setObjectName(QStringLiteral("selTopicPageNum"));
    topics->CountLabel()->setObjectName(QStringLiteral("lblTopicTotal"));
    // The initial query lists all topics, matching index 0 of selFilterTopics (全部问卷).
    topics->SetQuery(core::StatsTopicQuery(core::TopicFilter::All));
    // The filter box, title box and find button sit on the paged list's own bar.
    selFilterTopics = new QComboBox(topics);
    selFilterTopics->setObjectName(QStringLiteral("selFilterTopics"));
    selFilterTopics->addItems(
        {QStringLiteral("全部问卷"), QStringLiteral("上线问卷"), QStringLiteral("下线问卷")});
    txtTopicTitle = new QLineEdit(topics);
    txtTopicTitle->setObjectName(QStringLiteral("txtTopicTitle"));
    txtTopicTitle->setPlaceholderText(QStringLiteral("问卷标题"));
    ac_TopicFind = new QAction(QStringLiteral("查找问卷"), this);
    ac_TopicFind->setObjectName(QStringLiteral("ac_TopicFind"));
    topics->BarLayout()->addWidget(selFilterTopics);
    topics->BarLayout()->addWidget(txtTopicTitle);
    topics->BarLayout()->addWidget(ButtonFor(ac_TopicFind, topics));

    auto* details = new QSplitter(Qt::Horizontal, splitter);
    // Column 4, 题目, stretches; the user list stretches its 用户 column.
    lstQuestion = DetailList({QStringLiteral("  序号"), QStringLiteral("  题号"), QStringLiteral("    题型"),
                              QStringLiteral("    分值"), QStringLiteral("题目")},
                             4, details);
    lstQuestion->setObjectName(QStringLiteral("lstQuestion"));
    lstUser = DetailList({QStringLiteral("  序号"), QStringLiteral("用户")}, 1, details);
    lstUser->setObjectName(QStringLiteral("lstUser"));
    details->setSizes({600, 150});
    splitter->setSizes({400, 200});
    layout->addWidget(splitter);
    return tab;
}

QWidget* TfrmStats::BuildUserTab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, tab);
    QStringList captions;
    for (const char* caption : {"  序号", "     用户", "        编号", "        单位", "   姓名", "   性别",
                                "地址", "       EMail", "       电话", "     QQ", "   IP", "   注册日期"}) {
        captions << QString::fromUtf8(caption);
    }
    // The user list's configuration: column 6 of the captions is 地址.
    users = new ui::TPagedList(m_context.database, {captions, 6, core::StatsUserRow}, splitter);
    users->setObjectName(QStringLiteral("users"));
    lstUsers = users->List();
    lstUsers->setObjectName(QStringLiteral("lstUsers"));
    users->PageSelector()->setObjectName(QStringLiteral("selUsersPageNum"));
    users->CountLabel()->setObjectName(QStringLiteral("lblUsersTotal"));
    users->SetQuery(core::StatsUserQuery());
    txtUsersTitle = new QLineEdit(users);
    txtUsersTitle->setObjectName(QStringLiteral("txtUsersTitle"));
    ac_UsersFind = new QAction(QStringLiteral("查找用户"), this);
    ac_UsersFind->setObjectName(QStringLiteral("ac_UsersFind"));
    users->BarLayout()->addWidget(txtUsersTitle);
    users->BarLayout()->addWidget(ButtonFor(ac_UsersFind, users));
    // Column 1 (问卷ID) is read back as the topic id by lstJoinUserDblClick, so its position must
    // stay.
    lstJoinUser = DetailList({QStringLiteral("  序号"), QStringLiteral("问卷ID"), QStringLiteral("激活"),
                              QStringLiteral("参加问卷"), QStringLiteral("   题数"),
                              QStringLiteral("   总分"), QStringLiteral("   上线日期")},
                             3, splitter);
    lstJoinUser->setObjectName(QStringLiteral("lstJoinUser"));
    splitter->setSizes({400, 200});
    layout->addWidget(splitter);
    return tab;
}

void TfrmStats::BuildMenus() {
    // BuildMenu stores the 全局统计 entry into ac_StatsIt through its reference parameter.
    mnuStats = BuildMenu(core::ReportSubject::Topic, ac_StatsIt, "mnuStats");
    ac_StatsIt->setObjectName(QStringLiteral("ac_StatsIt"));
    // The server's sheet also while a topic is selected (全局统计 then reads 问卷统计).
    ac_ServerStats = new QAction(QStringLiteral("服务器统计"), this);
    ac_ServerStats->setObjectName(QStringLiteral("ac_ServerStats"));
    // Inserted before the menu's second action, the first report entry. If the menu holds only
    // 全局统计, value(1) yields null and insertAction appends instead.
    mnuStats->insertAction(mnuStats->actions().value(1), ac_ServerStats);
    // Opens the topic summary with id 0, in place of a selected topic's id.
    connect(ac_ServerStats, &QAction::triggered, this,
            [this] { OpenSummarySheet(core::ReportSubject::Topic, 0); });
    // Connected after BuildMenu's own aboutToShow handler, so it runs second. UpdateMenu has
    // already set this entry by reportsVisible; this handler overrides that by topic selection.
    connect(mnuStats, &QMenu::aboutToShow, this,
            [this] { ac_ServerStats->setVisible(topics->SelectedId().has_value()); });
    mnuStatsUser = BuildMenu(core::ReportSubject::User, ac_StatsUser, "mnuStatsUser");
    ac_StatsUser->setObjectName(QStringLiteral("ac_StatsUser"));
    // The same menus from a button on each list's bar, for those who do not right-click.
    for (auto [bar, menu, caption, name] : {std::tuple{topics, mnuStats, "问卷报表", "btnStats"},
                                            std::tuple{users, mnuStatsUser, "用户报表", "btnStatsUser"}}) {
        // Each tuple gives the bar, the menu, the caption and the object name. The buttons share
        // the right-click menus, so UpdateMenu applies to them too. InstantPopup opens the menu on
        // a plain click.
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromUtf8(name));
        button->setText(QString::fromUtf8(caption));
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMenu(menu);
        bar->BarLayout()->addWidget(button);
    }
    // Item views report context-menu positions in viewport coordinates, hence the mapping from the
    // viewport to global coordinates.
    connect(lstTopics, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuStats->popup(lstTopics->viewport()->mapToGlobal(at)); });
    connect(lstUsers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuStatsUser->popup(lstUsers->viewport()->mapToGlobal(at)); });
}

// "全局统计" first, then the catalogue's reports of the subject; entries follow the selection
// each time the menu opens.
QMenu* TfrmStats::BuildMenu(core::ReportSubject subject, QAction*& sheetEntry, const char* name) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromUtf8(name));
    // Assigned through the reference, so the caller's member holds the entry. The aboutToShow
    // lambda below copies the pointer.
    sheetEntry = menu->addAction(QStringLiteral("全局统计"));
    connect(sheetEntry, &QAction::triggered, this,
            [this, subject] { m_presenter->OpenSummarySheet(subject); });
    // The report list is read once, here; later opens only show or hide these entries.
    for (const core::ReportKind* kind : m_presenter->Menu(subject).reports) {
        QAction* entry = menu->addAction(QString::fromUtf8(kind->caption.data(), kind->caption.size()));
        // The object name falls back to the caption when a report has no name.
        const std::string_view id = kind->name.empty() ? kind->caption : kind->name;
        entry->setObjectName(QStringLiteral("report:") + QString::fromUtf8(id.data(), id.size()));
        connect(entry, &QAction::triggered, this, [this, kind] { m_presenter->RunReport(*kind); });
    }
    connect(menu, &QMenu::aboutToShow, this,
            [this, subject, sheetEntry, menu] { UpdateMenu(subject, *sheetEntry, *menu); });
    return menu;
}

// Renames the sheet entry each time the menu opens and shows or hides all other entries together.
// In mnuStats that includes ac_ServerStats.
void TfrmStats::UpdateMenu(core::ReportSubject subject, QAction& sheetEntry, QMenu& menu) {
    const core::StatsMenu state = m_presenter->Menu(subject);
    sheetEntry.setText(QString::fromStdString(state.sheetCaption));
    for (QAction* entry : menu.actions()) {
        if (entry != &sheetEntry) {
            entry->setVisible(state.reportsVisible);
        }
    }
}

void TfrmStats::ConnectLists() {
    // activated fires only for the user's picks, not for programmatic index changes.
    connect(selFilterTopics, &QComboBox::activated, this, &TfrmStats::selFilterTopicsChange);
    connect(ac_TopicFind, &QAction::triggered, this, &TfrmStats::ac_TopicFindExecute);
    connect(txtTopicTitle, &QLineEdit::returnPressed, this, &TfrmStats::ac_TopicFindExecute);
    connect(ac_UsersFind, &QAction::triggered, this, &TfrmStats::ac_UsersFindExecute);
    connect(txtUsersTitle, &QLineEdit::returnPressed, this, &TfrmStats::ac_UsersFindExecute);
    connect(lstTopics, &QTreeWidget::itemClicked, this, &TfrmStats::lstTopicsClick);
    connect(lstUsers, &QTreeWidget::itemClicked, this, &TfrmStats::lstUsersClick);
    connect(lstTopics, &QTreeWidget::itemDoubleClicked, this, &TfrmStats::ac_TopicEditExecute);
    connect(lstQuestion, &QTreeWidget::itemDoubleClicked, this, &TfrmStats::lstQuestionDblClick);
    connect(lstUser, &QTreeWidget::itemDoubleClicked, this, &TfrmStats::lstUserDblClick);
    connect(lstJoinUser, &QTreeWidget::itemDoubleClicked, this, &TfrmStats::lstJoinUserDblClick);
}

// Clears every detail list and resets both paged lists to their default queries. The filter box
// and the find texts keep what they show.
void TfrmStats::RefreshStatistics() {
    if (m_busy) {
        return;
    }
    m_busy = true;
    lstQuestion->clear();
    lstUser->clear();
    lstJoinUser->clear();
    topics->SetQuery(core::StatsTopicQuery(core::TopicFilter::All));
    topics->Reload(false);
    users->SetQuery(core::StatsUserQuery());
    users->Reload(false);
    m_busy = false;
}

// The first call refreshes everything. Later calls reload a list only if its data changed, then
// rerun its click handler so the details follow the selection.
void TfrmStats::ShowCurrentData() {
    if (!m_shownOnce) {
        m_shownOnce = true;
        RefreshStatistics();
        return;
    }
    if (m_busy) {
        return;
    }
    if (topics->ReloadIfChanged()) {
        lstTopicsClick();
    }
    if (users->ReloadIfChanged()) {
        // lstUsersClick returns without clearing when no user is selected, so stale topic rows are
        // removed here first.
        lstJoinUser->clear();
        lstUsersClick();
    }
}

// FilterAt maps the box's index to a TopicFilter. The detail lists are left as they are.
void TfrmStats::selFilterTopicsChange() {
    topics->SetQuery(core::StatsTopicQuery(core::TStatsPresenter::FilterAt(selFilterTopics->currentIndex())));
    topics->Reload(false);
}

// The question and respondent lists are cleared because a new search can drop the selected topic.
void TfrmStats::ac_TopicFindExecute() {
    lstQuestion->clear();
    lstUser->clear();
    topics->SetQuery(core::FindStatsTopicQuery(txtTopicTitle->text().toStdString()));
    topics->Reload(false);
}

void TfrmStats::ac_UsersFindExecute() {
    lstJoinUser->clear();
    users->SetQuery(core::FindStatsUserQuery(txtUsersTitle->text().toStdString()));
    users->Reload(false);
}

// Appends to the list without clearing it; callers clear first. The window is disabled even on the
// early return for a closed database. An exception is logged, and rows added before it stay.
void TfrmStats::LoadDetails(QTreeWidget& list, const std::function<std::vector<core::TListRow>()>& read) {
    TDisabledWhileLoading disabled(window());
    try {
        if (!m_context.database.IsOpen()) {
            return;
        }
        for (const core::TListRow& row : read()) {
            auto* item = new QTreeWidgetItem(&list);
            ui::TPagedList::FillItem(*item, row);
        }
    } catch (const std::exception& error) {
        m_context.log.Log(error.what());
    }
}

// Clearing first leaves both lists empty when no topic is selected. The lambdas capture topicId by
// reference, which is fine because LoadDetails calls them before returning.
void TfrmStats::lstTopicsClick() {
    lstQuestion->clear();
    lstUser->clear();
    const auto topicId = topics->SelectedId();
    if (!topicId) {
        return;
    }
    LoadDetails(*lstQuestion,
                [&] { return core::StatsQuestionRows(m_context.database.Db().Connection(), *topicId); });
    LoadDetails(*lstUser,
                [&] { return core::StatsRespondentRows(m_context.database.Db().Connection(), *topicId); });
}

// With no user selected, the previous topic rows are kept.
void TfrmStats::lstUsersClick() {
    const auto userId = users->SelectedId();
    if (!userId) {
        return;
    }
    lstJoinUser->clear();
    LoadDetails(*lstJoinUser,
                [&] { return core::StatsUserTopicRows(m_context.database.Db().Connection(), *userId); });
}

// Opens the topic editor on double-click. Only a true result from EditTopic refreshes the row and
// sets the shared listsStale flag.
void TfrmStats::ac_TopicEditExecute() {
    const auto topicId = topics->SelectedId();
    if (!topicId) {
        return;
    }
    if (m_context.editors.topic.EditTopic(*topicId)) {
        // The row as the editor stored it: flags, title and the save's date; 题数 and 总分 stay.
        topics->RefreshRow(*topicId, core::StatsTopicRowQuery(*topicId));
        m_context.state.listsStale = true;
    }
}

// Uses the first selected item and the row id that TPagedList stores in it.
std::optional<std::int64_t> TfrmStats::SelectedRowId(const QTreeWidget& list) {
    const auto selected = list.selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return ui::TPagedList::RowId(*selected.front());
}

// Needs both a selected topic and a selected question; otherwise nothing opens.
void TfrmStats::lstQuestionDblClick() {
    const auto topicId = topics->SelectedId();
    const auto questionId = SelectedRowId(*lstQuestion);
    if (topicId && questionId) {
        OpenQuestionStatistics(*topicId, *questionId);
    }
}

void TfrmStats::lstUserDblClick() {
    const auto topicId = topics->SelectedId();
    const auto joinUserId = SelectedRowId(*lstUser);
    if (topicId && joinUserId) {
        OpenAnswerSheet(*topicId, *joinUserId);
    }
}

void TfrmStats::lstJoinUserDblClick() {
    const auto selected = lstJoinUser->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // The topic id is the text of the 问卷ID column; text that is not a number gives 0.
    OpenAnswerSheet(selected.front()->text(1).toLongLong(), ui::TPagedList::RowId(*selected.front()));
}

// The dialog lives on the stack for the modal run and is destroyed when the run returns.
void TfrmStats::OpenQuestionStatistics(std::int64_t topicId, std::int64_t questionId) {
    TfrmQuestionStats form(m_context, topicId, questionId, this);
    m_context.services.modal.Run(form);
}

void TfrmStats::OpenAnswerSheet(std::int64_t topicId, std::int64_t joinUserId) {
    TfrmUserStats form(m_context, topicId, joinUserId, this);
    m_context.services.modal.Run(form);
}

std::optional<std::int64_t> TfrmStats::SelectedTopic() const {
    return topics->SelectedId();
}

std::optional<std::int64_t> TfrmStats::SelectedUser() const {
    return users->SelectedId();
}

// The User subject opens the user summary. Any other subject opens the topic summary, which also
// gets the server state function; ac_ServerStats reaches this with id 0.
void TfrmStats::OpenSummarySheet(core::ReportSubject subject, std::int64_t id) {
    if (subject == core::ReportSubject::User) {
        TfrmStatsUser form(m_context, id, this);
        m_context.services.modal.Run(form);
    } else {
        TfrmStatsIt form(m_context, m_serverState, id, this);
        m_context.services.modal.Run(form);
    }
}

// Copies the report's title, sheet and format into the editor request, placed over this window's
// top-level window.
void TfrmStats::OpenReport(const core::Report& report) {
    ui::SheetEditorRequest request;
    request.title = report.title;
    request.sheet = report.sheet;
    request.format = report.format;
    request.placement = ui::PlacementOver(*window());
    m_context.services.sheets.Edit(request);
}

// Presenter errors are shown to the user as error messages, not logged.
void TfrmStats::ShowError(const std::string& text) {
    m_context.services.messages.Tell(ui::MessageKind::Error, text);
}

}  // namespace stats

/*
 * Builds the server console window. A service bar with the maintenance menu sits on top, and a
 * splitter holds the topic and questionnaire lists with their menus and button bars. Menu actions
 * and list events go to TListActions, TQuestionnaireFileActions and TDatabaseMaintenance, which
 * report back through this window as IListsView and IMaintenanceHost. Service start and stop go
 * through the context's service controller and are recorded in the shared program state. The
 * constructor's order matters: the service bar must exist before BuildMenus copies its look, and
 * NameListComponents must set the list pointers before BuildButtonBars and ConnectLists use them.
 */
#include "console/FrmSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "console/ServiceSettings.h"
#include "core/ListQueries.h"

namespace console {

namespace {

// The column holding the questionnaire title, read when exporting or publishing the selected row.
constexpr int QuestionnaireTitleColumn = 2;
// The service button stays disabled this long after a start or stop, so a double click does not
// stop the service it just started.
constexpr int ServiceButtonPauseMs = 200;

}  // namespace

TfrmSettings::TfrmSettings(TConsoleContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    setObjectName("frmSettings");
    const ui::TWindowContext& window = m_context.window;
    // The helpers are owned by this window and get it as their host or view, so their lifetime
    // ends with it.
    m_maintenance = std::make_unique<TDatabaseMaintenance>(
        static_cast<IMaintenanceHost&>(*this), window.paths, window.databaseKey, window.log,
        window.services.messages, window.services.progress, window.services.files, window.clock);
    m_actions = std::make_unique<TListActions>(
        window.database, window.paths.AttachmentFolder(), window.services.messages, window.services.progress,
        window.editors, m_context.service, static_cast<IListsView&>(*this));
    m_fileActions = std::make_unique<TQuestionnaireFileActions>(
        window.database, window.paths, window.services.files, window.services.messages,
        static_cast<IListsView&>(*this));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // The maintenance menu is built before the splitter exists. Its lambdas reach m_maintenance
    // only when clicked.
    m_serviceBar = new TServiceBar([this] { ac_ServiceExecute(); }, BuildMaintenanceMenu(), this);
    layout->addWidget(m_serviceBar);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName("splitter");
    m_splitter->setChildrenCollapsible(false);
    m_topicPanel = new TTopicPanel(window.database, m_splitter);
    m_questionnairePanel = new TQuestionnairePanel(window.database, m_splitter);
    m_splitter->addWidget(m_topicPanel);
    m_splitter->addWidget(m_questionnairePanel);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    // Stretch 1 gives the splitter all spare height below the service bar.
    layout->addWidget(m_splitter, 1);

    NameListComponents();
    BuildMenus();
    // Needs the actions made by BuildMenus and the list pointers set by NameListComponents.
    BuildButtonBars();
    ConnectLists();
    // Fills the bar from the settings and addresses read when the context was created.
    m_serviceBar->ReadSettings(m_context.config, m_context.addresses);
}

TfrmSettings::~TfrmSettings() = default;

namespace {

// The object names of a paged list's parts, by the list's prefix.
void NamePagedList(ui::TPagedList& list, const char* prefix, const char* listName, const char* pageName,
                   const char* totalName) {
    list.List()->setObjectName(listName);
    list.PageSelector()->setObjectName(pageName);
    list.CountLabel()->setObjectName(totalName);
    const std::string start(prefix);
    // Action names are the prefix plus First, Prev, Next or Last; for example, "ac_Topic" gives
    // "ac_TopicFirst".
    list.FirstAction()->setObjectName(QString::fromStdString(start + "First"));
    list.PreviousAction()->setObjectName(QString::fromStdString(start + "Prev"));
    list.NextAction()->setObjectName(QString::fromStdString(start + "Next"));
    list.LastAction()->setObjectName(QString::fromStdString(start + "Last"));
}

}  // namespace

void TfrmSettings::NameListComponents() {
    NamePagedList(m_topicPanel->Paged(), "ac_Topic", "lstTopics", "selTopicPageNum", "lblTopicTotal");
    m_lstTopics = m_topicPanel->Paged().List();
    // The questionnaire list uses "ac_" alone, so its actions become "ac_First" through "ac_Last".
    NamePagedList(m_questionnairePanel->Paged(), "ac_", "lstQuestionnaire", "selPageNum", "lblTotal");
    m_lstQuestionnaire = m_questionnairePanel->Paged().List();
}

void TfrmSettings::ConnectLists() {
    // The filter sits on the viewport, where the list's mouse events arrive, so eventFilter sees
    // left releases over the check boxes.
    m_lstTopics->viewport()->installEventFilter(this);
    connect(m_lstTopics, &QTreeWidget::itemDoubleClicked, this, [this] { ac_TopicEditExecute(); });
    // The position arrives in viewport coordinates, so it is mapped from the viewport to place the
    // popup.
    connect(m_lstTopics, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        m_mnuTopic->popup(m_lstTopics->viewport()->mapToGlobal(position));
    });
    connect(m_lstQuestionnaire, &QTreeWidget::itemDoubleClicked, this,
            [this] { ac_EditQuestionnaireExecute(); });
    connect(m_lstQuestionnaire, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        m_mnuQuestionnaire->popup(m_lstQuestionnaire->viewport()->mapToGlobal(position));
    });
}

QMenu* TfrmSettings::BuildMaintenanceMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("mnuQuick");
    menu->addAction(QStringLiteral("压缩数据库"), this, [this] { m_maintenance->Compact(); })
        ->setObjectName("ac_ZipData");
    menu->addAction(QStringLiteral("清空数据库"), this, [this] { m_maintenance->Clear(); })
        ->setObjectName("ac_ClearData");
    menu->addAction(QStringLiteral("备份数据库"), this, [this] { m_maintenance->Backup(); })
        ->setObjectName("ac_BackupData");
    menu->addAction(QStringLiteral("还原数据库"), this, [this] { m_maintenance->Restore(); })
        ->setObjectName("ac_RestoreData");
    return menu;
}

void TfrmSettings::BuildMenus() {
    m_mnuQuestionnaire = new QMenu(this);
    m_mnuQuestionnaire->setObjectName("mnuQuestionnaire");
    m_acCreateQuestionnaire = m_mnuQuestionnaire->addAction(QStringLiteral("问卷创建"), this,
                                                            [this] { ac_CreateQuestionnaireExecute(); });
    m_acEditQuestionnaire = m_mnuQuestionnaire->addAction(QStringLiteral("问卷编辑"), this,
                                                          [this] { ac_EditQuestionnaireExecute(); });
    m_acDeleteQuestionnaire = m_mnuQuestionnaire->addAction(QStringLiteral("问卷删除"), this,
                                                            [this] { ac_DeleteQuestionnaireExecute(); });
    m_acToTopic =
        m_mnuQuestionnaire->addAction(QStringLiteral("问卷上线"), this, [this] { ac_ToTopicExecute(); });
    m_mnuQuestionnaire->addSeparator();
    m_acExportQuestionnaire = m_mnuQuestionnaire->addAction(QStringLiteral("问卷导出"), this, [this] {
        // Does nothing without a selection. The title comes from the row's title column.
        if (const QTreeWidgetItem* row = m_questionnairePanel->Paged().SelectedItem()) {
            m_fileActions->Export(ui::TPagedList::RowId(*row),
                                  row->text(QuestionnaireTitleColumn).toStdString());
        }
    });
    m_acImportQuestionnaire =
        m_mnuQuestionnaire->addAction(QStringLiteral("问卷导入"), this, [this] { m_fileActions->Import(); });
    const std::pair<QAction*, const char*> names[] = {{m_acCreateQuestionnaire, "ac_CreateQuestionnaire"},
                                                      {m_acEditQuestionnaire, "ac_EditQuestionnaire"},
                                                      {m_acDeleteQuestionnaire, "ac_DeleteQuestionnaire"},
                                                      {m_acToTopic, "ac_ToTopic"},
                                                      {m_acExportQuestionnaire, "ac_ExportQuestionnaire"},
                                                      {m_acImportQuestionnaire, "ac_ImportQuestionnaire"}};
    // Object names are given after creation, one per action, from the table above.
    for (const auto& [action, name] : names) {
        action->setObjectName(name);
    }
    // Entries are shown or hidden from the current selection each time the menu opens.
    connect(m_mnuQuestionnaire, &QMenu::aboutToShow, this, [this] { UpdateQuestionnaireMenu(); });

    m_mnuTopic = new QMenu(this);
    m_mnuTopic->setObjectName("mnuTopic");
    m_acTopicEdit =
        m_mnuTopic->addAction(QStringLiteral("问卷编辑"), this, [this] { ac_TopicEditExecute(); });
    m_acTopicDelete =
        m_mnuTopic->addAction(QStringLiteral("问卷删除"), this, [this] { ac_TopicDeleteExecute(); });
    // Its own entry: hiding it in this menu must not hide the service button.
    m_acTopicService = m_mnuTopic->addAction(QString(), this, [this] { ac_ServiceExecute(); });
    // Takes the service button's current look. ShowServiceState copies it again on every state
    // change.
    m_serviceBar->CopyServiceLook(*m_acTopicService);
    m_acTopicEdit->setObjectName("ac_TopicEdit");
    m_acTopicDelete->setObjectName("ac_TopicDelete");
    m_acTopicService->setObjectName("ac_TopicService");
    connect(m_mnuTopic, &QMenu::aboutToShow, this, [this] { UpdateTopicMenu(); });
}

// The service entry of the topic menu has no button: the service bar above has it.
void TfrmSettings::BuildButtonBars() {
    // The flag is false exactly for create and import, the two actions that
    // UpdateQuestionnaireMenu keeps visible without a selection.
    auto* barTopic = new TListButtons(
        m_lstTopics, QStringLiteral("上线问卷"),
        {{m_acTopicEdit, true, "btnTopicEdit"}, {m_acTopicDelete, true, "btnTopicDelete"}}, m_topicPanel);
    barTopic->setObjectName("barTopic");
    m_topicPanel->AddButtonBar(barTopic);
    auto* barQuestionnaire = new TListButtons(m_lstQuestionnaire, QStringLiteral("问卷原型"),
                                              {{m_acCreateQuestionnaire, false, "btnCreateQuestionnaire"},
                                               {m_acEditQuestionnaire, true, "btnEditQuestionnaire"},
                                               {m_acDeleteQuestionnaire, true, "btnDeleteQuestionnaire"},
                                               {m_acToTopic, true, "btnToTopic"},
                                               {m_acExportQuestionnaire, true, "btnExportQuestionnaire"},
                                               {m_acImportQuestionnaire, false, "btnImportQuestionnaire"}},
                                              m_questionnairePanel);
    barQuestionnaire->setObjectName("barQuestionnaire");
    m_questionnairePanel->AddButtonBar(barQuestionnaire);
}

QString TfrmSettings::AddressText() const {
    return m_serviceBar->AddressText();
}
QString TfrmSettings::PortText() const {
    return m_serviceBar->PortText();
}
QString TfrmSettings::TemplateText() const {
    return m_serviceBar->TemplateText();
}

bool TfrmSettings::RegistrationAllowed() const {
    return m_serviceBar->RegistrationAllowed();
}

bool TfrmSettings::eventFilter(QObject* watched, QEvent* event) {
    // Acts only on left releases over the topic viewport. The event is still passed to the base
    // class, so the list handles it too.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_lstTopics->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            lstTopicsMouseUp(mouse->position().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- service ----

void TfrmSettings::ShowServiceState(bool running) {
    // The bar and the topic menu's service entry change together, so both show the same state.
    m_serviceBar->ShowServiceState(running);
    m_serviceBar->CopyServiceLook(*m_acTopicService);
}

// The lists, editors, publishing and deletions stay usable while the service runs: the live site
// picks each change up (ContentChanged wakes it at once) and every write holds the connection's
// transaction guard against the posts. Only what the running service is bound to, and the
// maintenance that moves the file under it, wait for the stop.
void TfrmSettings::SetServiceControls(bool enabled) {
    // enabled is false while the service runs, which locks the settings bound to it.
    m_serviceBar->SetSettingsEnabled(enabled);
    // The tray indicator is the inverse: on exactly when the settings are locked.
    m_context.host.SetServiceIndicator(!enabled);
}

void TfrmSettings::ac_ServiceExecute() {
    selIPExit();
    IServiceController& service = m_context.service;
    // The same command starts and stops: a running service is stopped, otherwise a start is tried.
    const bool stopping = service.Active();
    // Disabled for the call. It is enabled again after ServiceButtonPauseMs, or at once when a
    // start is refused.
    m_serviceBar->SetServiceEnabled(false);
    if (stopping) {
        if (!service.Stop()) {
            m_context.window.services.messages.Tell(core::MessageKind::Warning, "问卷服务器停止失败。");
        }
        // The console shows the service stopped and unlocks the settings even when Stop reports
        // failure.
        ShowServiceState(false);
        m_context.window.state.serviceRunning = false;
        SetServiceControls(true);
    } else if (!StartService()) {
        m_serviceBar->SetServiceEnabled(true);
        return;
    }
    // Reached after a stop or a successful start, so the button stays disabled for 200 ms either
    // way.
    m_serviceBar->EnableServiceAfter(ServiceButtonPauseMs);
}

bool TfrmSettings::StartService() {
    ui::IMessageBox& messages = m_context.window.services.messages;
    // Checked before anything changes, so a refused start leaves the console as it was.
    const std::optional<int> port = PortFromText(m_serviceBar->PortText().trimmed().toStdString());
    // Returns before ShowServiceState, so the bar still shows the service stopped and focus moves
    // to the port box.
    if (!port) {
        messages.Tell(core::MessageKind::Warning, PortRefusal);
        m_serviceBar->FocusPort();
        return false;
    }
    // The database object may be closed, for example after a failed maintenance action. Starting
    // without it is refused.
    if (!m_context.window.database.IsOpen()) {
        messages.Tell(core::MessageKind::Error, NoDatabaseRefusal);
        return false;
    }
    IServiceController& service = m_context.service;
    // The state and controls change before Start, so the address, port and template cannot be
    // edited while the service takes them.
    ShowServiceState(true);
    SetServiceControls(false);
    service.SetAddress(m_serviceBar->AddressText().toStdString(), *port);
    service.SetDefaultTemplate();
    service.ClearHomePage();
    service.SetRegistrationAllowed(m_serviceBar->RegistrationAllowed());
    // A failed start does not return the console to its stopped state. The program ends instead.
    if (!service.Start()) {
        messages.Tell(core::MessageKind::Error, "问卷服务器启动失败，请检查网络设置后重启程序。");
        // Forces a repaint and handles pending events before EndProgram ends the program.
        window()->repaint();
        QApplication::processEvents();
        m_context.host.EndProgram();
        return false;
    }
    // Recorded in the shared state for other windows: that the service runs, and the navigation
    // the controller reports.
    ui::TProgramState& state = m_context.window.state;
    state.serviceRunning = true;
    state.guestNavigation = service.GuestNavigation();
    state.userNavigation = service.UserNavigation();
    return true;
}

// ---- lists ----

void TfrmSettings::ReloadIfStale() {
    // Reloads only when the shared state marks the lists stale. The flag is cleared after both
    // panels show their defaults.
    if (!m_context.window.state.listsStale) {
        return;
    }
    LoadCategoryFilter();
    m_questionnairePanel->ShowDefault();
    m_topicPanel->ShowDefault();
    m_context.window.state.listsStale = false;
}

void TfrmSettings::ShowCurrentData() {
    ReloadIfStale();
    // After any full reload, each list's ReloadIfChanged still runs.
    m_topicPanel->Paged().ReloadIfChanged();
    m_questionnairePanel->Paged().ReloadIfChanged();
}

void TfrmSettings::ReloadLists() {
    LoadCategoryFilter();
    ReloadQuestionnaires(false);
    ReloadTopics(false);
}

void TfrmSettings::RefreshQuestionnaireRow(std::int64_t questionnaireId) {
    // Updates only that row, using the single-row query for its id.
    m_questionnairePanel->Paged().RefreshRow(questionnaireId, core::QuestionnaireRowQuery(questionnaireId));
}

void TfrmSettings::RefreshTopicRow(std::int64_t topicId) {
    m_topicPanel->Paged().RefreshRow(topicId, core::TopicRowQuery(topicId));
}

void TfrmSettings::lstTopicsMouseUp(const QPoint& position) {
    // The list is disabled while SetTopicActive runs and enabled again at the end.
    m_lstTopics->setEnabled(false);
    QTreeWidgetItem* item = m_lstTopics->itemAt(position);
    // Only a release inside column 0's check box toggles. A release elsewhere in the row changes
    // nothing.
    if (item && m_lstTopics->columnAt(position.x()) == 0 &&
        ui::TPagedList::CheckBoxRect(*m_lstTopics, *item).contains(position)) {
        // The new state is the opposite of a checked box: an unchecked or partly checked box
        // becomes ticked.
        const bool ticked = item->checkState(0) != Qt::Checked;
        if (m_actions->SetTopicActive(ui::TPagedList::RowId(*item), ticked)) {
            // The box and the yes/no text in column 1 change only when SetTopicActive reports
            // success.
            item->setData(0, Qt::CheckStateRole, ticked ? Qt::Checked : Qt::Unchecked);
            item->setText(1, QString::fromUtf8(core::YesNo(ticked)));
        }
    }
    m_lstTopics->setEnabled(true);
}

void TfrmSettings::UpdateQuestionnaireMenu() {
    const bool selected = m_questionnairePanel->Paged().SelectedItem() != nullptr;
    // Create always stays visible. The other entries need a selected row; import is not touched
    // here.
    m_acCreateQuestionnaire->setVisible(true);
    m_acEditQuestionnaire->setVisible(selected);
    m_acDeleteQuestionnaire->setVisible(selected);
    m_acToTopic->setVisible(selected);
    m_acExportQuestionnaire->setVisible(selected);
}

void TfrmSettings::UpdateTopicMenu() {
    const bool selected = m_topicPanel->Paged().SelectedItem() != nullptr;
    m_acTopicEdit->setVisible(selected);
    m_acTopicDelete->setVisible(selected);
    // The service entry shows only while no topic row is selected, and edit and delete only while
    // one is.
    m_acTopicService->setVisible(!selected);
}

void TfrmSettings::ac_EditQuestionnaireExecute() {
    if (const auto id = m_questionnairePanel->Paged().SelectedId()) {
        m_actions->EditQuestionnaire(*id);
    }
}

void TfrmSettings::ac_ToTopicExecute() {
    if (QTreeWidgetItem* item = m_questionnairePanel->Paged().SelectedItem()) {
        m_actions->PublishQuestionnaire(ui::TPagedList::RowId(*item),
                                        item->text(QuestionnaireTitleColumn).toStdString());
    }
}

void TfrmSettings::ac_TopicEditExecute() {
    if (const auto id = m_topicPanel->Paged().SelectedId()) {
        m_actions->EditTopic(*id);
    }
}

void TfrmSettings::ac_DeleteQuestionnaireExecute() {
    if (const auto id = m_questionnairePanel->Paged().SelectedId()) {
        m_actions->DeleteQuestionnaire(*id);
    }
}

void TfrmSettings::ac_TopicDeleteExecute() {
    if (const auto id = m_topicPanel->Paged().SelectedId()) {
        m_actions->DeleteTopic(*id);
    }
}

// ---- database object for maintenance ----

void TfrmSettings::CloseDatabase() {
    // The service is released first, before the database object it uses is destroyed.
    m_context.service.Release();
    m_context.window.database.Close();
}

void TfrmSettings::OpenDatabase() {
    // Renew gets the new object only after Open returns. If Open throws, the service is not
    // renewed.
    m_context.window.database.Open();
    m_context.service.Renew(m_context.window.database.Db());
}

}  // namespace console

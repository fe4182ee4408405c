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
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "console/ServiceSettings.h"
#include "core/ListQueries.h"

namespace console {

namespace {

constexpr int QuestionnaireTitleColumn = 2;
// The service button stays disabled this long after a start or stop, so a double click does not
// stop the service it just started.
constexpr int ServiceButtonPauseMs = 200;

}  // namespace

TfrmSettings::TfrmSettings(TConsoleContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    setObjectName("frmSettings");
    const ui::TWindowContext& window = m_context.window;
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
    m_serviceBar = new TServiceBar(this);
    layout->addWidget(m_serviceBar);
    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    m_topicPanel = new TTopicPanel(window.database, splitter);
    m_questionnairePanel = new TQuestionnairePanel(window.database, splitter);
    splitter->addWidget(m_topicPanel);
    splitter->addWidget(m_questionnairePanel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    NameComponents();
    BuildMenus();
    BuildButtonBars();
    ConnectLists();
    m_serviceBar->ReadSettings(m_context.config, m_context.addresses);
}

TfrmSettings::~TfrmSettings() = default;

void TfrmSettings::NameComponents() {
    selIP = m_serviceBar->selIP;
    txtPort = m_serviceBar->txtPort;
    selTemplate = m_serviceBar->selTemplate;
    chkRegistration = m_serviceBar->chkRegistration;
    btnService = m_serviceBar->btnService;
    btnQuick = m_serviceBar->btnQuick;
    ac_Service = m_serviceBar->ac_Service;
    connect(ac_Service, &QAction::triggered, this, [this] { ac_ServiceExecute(); });

    pnlTopic = m_topicPanel;
    ui::TPagedList& topics = m_topicPanel->Paged();
    lstTopics = topics.List();
    lstTopics->setObjectName("lstTopics");
    selTopicPageNum = topics.PageSelector();
    selTopicPageNum->setObjectName("selTopicPageNum");
    lblTopicTotal = topics.CountLabel();
    lblTopicTotal->setObjectName("lblTopicTotal");
    ac_TopicFirst = topics.FirstAction();
    ac_TopicPrev = topics.PreviousAction();
    ac_TopicNext = topics.NextAction();
    ac_TopicLast = topics.LastAction();
    selFilterTopics = m_topicPanel->selFilterTopics;
    txtTopicTitle = m_topicPanel->txtTopicTitle;
    btnTopicFind = m_topicPanel->btnTopicFind;
    chkHomePage = m_topicPanel->chkHomePage;
    ac_TopicFind = m_topicPanel->ac_TopicFind;

    pnlQuestionnaire = m_questionnairePanel;
    ui::TPagedList& questionnaires = m_questionnairePanel->Paged();
    lstQuestionnaire = questionnaires.List();
    lstQuestionnaire->setObjectName("lstQuestionnaire");
    selPageNum = questionnaires.PageSelector();
    selPageNum->setObjectName("selPageNum");
    lblTotal = questionnaires.CountLabel();
    lblTotal->setObjectName("lblTotal");
    ac_First = questionnaires.FirstAction();
    ac_Prev = questionnaires.PreviousAction();
    ac_Next = questionnaires.NextAction();
    ac_Last = questionnaires.LastAction();
    selCategory = m_questionnairePanel->selCategory;
    txtTitle = m_questionnairePanel->txtTitle;
    btnFind = m_questionnairePanel->btnFind;
    ac_Find = m_questionnairePanel->ac_Find;
}

void TfrmSettings::ConnectLists() {
    lstTopics->viewport()->installEventFilter(this);
    connect(lstTopics, &QTreeWidget::itemDoubleClicked, this, [this] { ac_TopicEditExecute(); });
    connect(lstTopics, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        mnuTopic->popup(lstTopics->viewport()->mapToGlobal(position));
    });
    connect(lstQuestionnaire, &QTreeWidget::itemDoubleClicked, this,
            [this] { ac_EditQuestionnaireExecute(); });
    connect(lstQuestionnaire, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        mnuQuestionnaire->popup(lstQuestionnaire->viewport()->mapToGlobal(position));
    });
}

void TfrmSettings::BuildMenus() {
    mnuQuick = new QMenu(this);
    mnuQuick->setObjectName("mnuQuick");
    ac_ZipData =
        mnuQuick->addAction(QStringLiteral("压缩数据库"), this, [this] { m_maintenance->Compact(); });
    ac_ClearData =
        mnuQuick->addAction(QStringLiteral("清空数据库"), this, [this] { m_maintenance->Clear(); });
    ac_BackupData =
        mnuQuick->addAction(QStringLiteral("备份数据库"), this, [this] { m_maintenance->Backup(); });
    ac_RestoreData =
        mnuQuick->addAction(QStringLiteral("还原数据库"), this, [this] { m_maintenance->Restore(); });
    btnQuick->setMenu(mnuQuick);

    mnuQuestionnaire = new QMenu(this);
    mnuQuestionnaire->setObjectName("mnuQuestionnaire");
    ac_CreateQuestionnaire = mnuQuestionnaire->addAction(QStringLiteral("问卷创建"), this,
                                                         [this] { ac_CreateQuestionnaireExecute(); });
    ac_EditQuestionnaire = mnuQuestionnaire->addAction(QStringLiteral("问卷编辑"), this,
                                                       [this] { ac_EditQuestionnaireExecute(); });
    ac_DeleteQuestionnaire = mnuQuestionnaire->addAction(QStringLiteral("问卷删除"), this,
                                                         [this] { ac_DeleteQuestionnaireExecute(); });
    ac_ToTopic =
        mnuQuestionnaire->addAction(QStringLiteral("问卷上线"), this, [this] { ac_ToTopicExecute(); });
    mnuQuestionnaire->addSeparator();
    ac_ExportQuestionnaire = mnuQuestionnaire->addAction(QStringLiteral("问卷导出"), this, [this] {
        if (const QTreeWidgetItem* row = m_questionnairePanel->Paged().SelectedItem()) {
            m_fileActions->Export(row->text(0).toLongLong(), row->text(2).toStdString());
        }
    });
    ac_ImportQuestionnaire =
        mnuQuestionnaire->addAction(QStringLiteral("问卷导入"), this, [this] { m_fileActions->Import(); });
    connect(mnuQuestionnaire, &QMenu::aboutToShow, this, [this] { UpdateQuestionnaireMenu(); });

    mnuTopic = new QMenu(this);
    mnuTopic->setObjectName("mnuTopic");
    ac_TopicEdit = mnuTopic->addAction(QStringLiteral("问卷编辑"), this, [this] { ac_TopicEditExecute(); });
    ac_TopicDelete =
        mnuTopic->addAction(QStringLiteral("问卷删除"), this, [this] { ac_TopicDeleteExecute(); });
    // Its own entry: hiding it in this menu must not hide the service button.
    ac_TopicService =
        mnuTopic->addAction(ac_Service->icon(), ac_Service->text(), this, [this] { ac_ServiceExecute(); });
    connect(mnuTopic, &QMenu::aboutToShow, this, [this] { UpdateTopicMenu(); });
}

// The service entry of the topic menu has no button: the service bar above has it.
void TfrmSettings::BuildButtonBars() {
    barTopic = new TListButtons(
        lstTopics, QStringLiteral("上线问卷"),
        {{ac_TopicEdit, true, "btnTopicEdit"}, {ac_TopicDelete, true, "btnTopicDelete"}}, pnlTopic);
    m_topicPanel->AddButtonBar(barTopic);
    barQuestionnaire = new TListButtons(lstQuestionnaire, QStringLiteral("问卷原型"),
                                        {{ac_CreateQuestionnaire, false, "btnCreateQuestionnaire"},
                                         {ac_EditQuestionnaire, true, "btnEditQuestionnaire"},
                                         {ac_DeleteQuestionnaire, true, "btnDeleteQuestionnaire"},
                                         {ac_ToTopic, true, "btnToTopic"},
                                         {ac_ExportQuestionnaire, true, "btnExportQuestionnaire"},
                                         {ac_ImportQuestionnaire, false, "btnImportQuestionnaire"}},
                                        pnlQuestionnaire);
    m_questionnairePanel->AddButtonBar(barQuestionnaire);
}

QString TfrmSettings::AddressText() const {
    return selIP->currentText();
}
QString TfrmSettings::PortText() const {
    return txtPort->text();
}
QString TfrmSettings::TemplateText() const {
    return selTemplate->currentText();
}

bool TfrmSettings::RegistrationAllowed() const {
    return chkRegistration->isChecked();
}

bool TfrmSettings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && watched == lstTopics->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            lstTopicsMouseUp(mouse->position().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- service ----

void TfrmSettings::ShowServiceState(bool running) {
    m_serviceBar->ShowServiceState(running);
    ac_TopicService->setText(ac_Service->text());
    ac_TopicService->setIcon(ac_Service->icon());
}

void TfrmSettings::SetServiceControls(bool enabled) {
    m_serviceBar->SetSettingsEnabled(enabled);
    pnlTopic->setEnabled(enabled);
    pnlQuestionnaire->setEnabled(enabled);
    m_context.host.SetServiceIndicator(!enabled);
}

void TfrmSettings::ac_ServiceExecute() {
    selIPExit();
    IServiceController& service = m_context.service;
    const bool stopping = service.Active();
    // The action, not only the button: the button takes the action's state whenever the action changes.
    ac_Service->setEnabled(false);
    if (stopping) {
        if (!service.Stop()) {
            m_context.window.services.messages.Tell(core::MessageKind::Warning, "问卷服务器停止失败。");
        }
        ShowServiceState(false);
        m_context.window.state.serviceRunning = false;
        SetServiceControls(true);
    } else if (!StartService()) {
        ac_Service->setEnabled(true);
        return;
    }
    btnService->setDefaultAction(ac_Service);
    QTimer::singleShot(ServiceButtonPauseMs, ac_Service, [action = ac_Service] { action->setEnabled(true); });
}

bool TfrmSettings::StartService() {
    ui::IMessageBox& messages = m_context.window.services.messages;
    // Checked before anything changes, so a refused start leaves the console as it was.
    const std::optional<int> port = PortFromText(txtPort->text().trimmed().toStdString());
    if (!port) {
        messages.Tell(core::MessageKind::Warning, PortRefusal);
        txtPort->setFocus();
        return false;
    }
    if (!m_context.window.database.IsOpen()) {
        messages.Tell(core::MessageKind::Error, NoDatabaseRefusal);
        return false;
    }
    IServiceController& service = m_context.service;
    ShowServiceState(true);
    SetServiceControls(false);
    service.SetAddress(selIP->currentText().toStdString(), *port);
    service.SetDefaultTemplate();
    service.ClearHomePage();
    service.SetRegistrationAllowed(chkRegistration->isChecked());
    if (!service.Start()) {
        messages.Tell(core::MessageKind::Error, "问卷服务器启动失败，请检查网络设置后重启程序。");
        window()->repaint();
        QApplication::processEvents();
        m_context.host.EndProgram();
        return false;
    }
    ui::TProgramState& state = m_context.window.state;
    state.serviceRunning = true;
    state.guestNavigation = service.GuestNavigation();
    state.userNavigation = service.UserNavigation();
    return true;
}

// ---- lists ----

void TfrmSettings::ReloadIfStale() {
    if (!m_context.window.state.listsStale) {
        return;
    }
    LoadCategoryFilter();
    m_questionnairePanel->ShowDefault();
    m_topicPanel->ShowDefault();
    m_context.window.state.listsStale = false;
}

void TfrmSettings::ReloadLists() {
    LoadCategoryFilter();
    ReloadQuestionnaires(false);
    ReloadTopics(false);
}

void TfrmSettings::RefreshQuestionnaireRow(std::int64_t questionnaireId) {
    m_questionnairePanel->Paged().RefreshRow(questionnaireId, core::QuestionnaireRowQuery(questionnaireId));
}

void TfrmSettings::RefreshTopicRow(std::int64_t topicId) {
    m_topicPanel->Paged().RefreshRow(topicId, core::TopicRowQuery(topicId));
}

void TfrmSettings::lstTopicsMouseUp(const QPoint& position) {
    lstTopics->setEnabled(false);
    QTreeWidgetItem* item = lstTopics->itemAt(position);
    if (item && lstTopics->columnAt(position.x()) == 0 &&
        ui::TPagedList::CheckBoxRect(*lstTopics, *item).contains(position)) {
        const bool ticked = item->checkState(0) != Qt::Checked;
        if (m_actions->SetTopicActive(ui::TPagedList::RowId(*item), ticked)) {
            item->setData(0, Qt::CheckStateRole, ticked ? Qt::Checked : Qt::Unchecked);
            item->setText(1, QString::fromUtf8(core::YesNo(ticked)));
        }
    }
    lstTopics->setEnabled(true);
}

void TfrmSettings::UpdateQuestionnaireMenu() {
    const bool selected = m_questionnairePanel->Paged().SelectedItem() != nullptr;
    ac_CreateQuestionnaire->setVisible(true);
    ac_EditQuestionnaire->setVisible(selected);
    ac_DeleteQuestionnaire->setVisible(selected);
    ac_ToTopic->setVisible(selected);
    ac_ExportQuestionnaire->setVisible(selected);
}

void TfrmSettings::UpdateTopicMenu() {
    const bool selected = m_topicPanel->Paged().SelectedItem() != nullptr;
    ac_TopicEdit->setVisible(selected);
    ac_TopicDelete->setVisible(selected);
    ac_TopicService->setVisible(!selected);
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
    m_context.service.Release();
    m_context.window.database.Close();
}

void TfrmSettings::OpenDatabase() {
    m_context.window.database.Open();
    m_context.service.Renew(m_context.window.database.Db());
}

}  // namespace console

#include "console/FrmSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <ctime>

#include "console/ListDeletion.h"
#include "console/ListQueries.h"
#include "console/PagerBar.h"
#include "console/ServiceSettings.h"
#include "core/TextHelpers.h"

namespace console {

namespace {

constexpr int IdRole = Qt::UserRole;
constexpr int TopicTitleColumn = 5;
constexpr int QuestionnaireTitleColumn = 2;
// The service button stays disabled this long after a start or stop, so a double click does not
// stop the service it just started.
constexpr int ServiceButtonPauseMs = 200;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QTreeWidget* MakeList(QWidget* parent, const QStringList& captions, int stretchColumn) {
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(captions.size());
    list->setHeaderLabels(captions);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setAlternatingRowColors(true);
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    for (int column = 0; column < captions.size(); ++column) {
        header->setSectionResizeMode(
            column, column == stretchColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    // The selected row stays visible while the focus is elsewhere (in a menu, a dialog).
    QPalette palette = list->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(palette);
    return list;
}

bool IsTypedCharacter(const QString& text) {
    return !text.isEmpty() && text.at(0).isPrint();
}

// Each paging action turns to the page the list's current result offers for it, when there is one.
template <typename ShowPage>
void ConnectPaging(QObject* owner, const TPagedResult& result, QAction* first, QAction* previous,
                   QAction* next, QAction* last, ShowPage showPage) {
    const std::pair<QAction*, std::optional<int> (TPagedResult::*)() const> targets[] = {
        {first, &TPagedResult::FirstTarget},
        {previous, &TPagedResult::PreviousTarget},
        {next, &TPagedResult::NextTarget},
        {last, &TPagedResult::LastTarget}};
    for (const auto& [action, target] : targets) {
        QObject::connect(action, &QAction::triggered, owner, [&result, target, showPage] {
            if (auto page = (result.*target)()) {
                showPage(*page);
            }
        });
    }
}

}  // namespace

TfrmSettings::TfrmSettings(TConsoleContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    setObjectName("frmSettings");
    m_maintenance = std::make_unique<TDatabaseMaintenance>(
        static_cast<IMaintenanceHost&>(*this), m_context.paths, m_context.databaseKey, m_context.log,
        m_context.services.messages, m_context.services.progress, m_context.services.files, m_context.clock);
    m_questionnaireQuery = DefaultQuestionnaireQuery();
    m_topicQuery = DefaultTopicQuery();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    BuildToolBar();
    BuildMenus();
    auto* toolBar = new QWidget(this);
    auto* toolLayout = new QHBoxLayout(toolBar);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->addWidget(new QLabel(QStringLiteral("服务器"), toolBar));
    toolLayout->addWidget(selIP);
    toolLayout->addWidget(txtPort);
    toolLayout->addSpacing(8);
    toolLayout->addWidget(new QLabel(QStringLiteral("模板"), toolBar));
    toolLayout->addWidget(selTemplate);
    toolLayout->addSpacing(8);
    toolLayout->addWidget(btnService);
    toolLayout->addWidget(btnQuick);
    toolLayout->addStretch(1);
    layout->addWidget(toolBar);

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(BuildTopicPanel());
    splitter->addWidget(BuildQuestionnairePanel());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    ReadSettings();
}

TfrmSettings::~TfrmSettings() = default;

void TfrmSettings::BuildToolBar() {
    selIP = new QComboBox(this);
    selIP->setObjectName("selIP");
    selIP->setEditable(true);
    selIP->setInsertPolicy(QComboBox::NoInsert);
    selIP->setMinimumContentsLength(15);
    selIP->installEventFilter(this);
    selIP->lineEdit()->installEventFilter(this);

    txtPort = new QLineEdit(QString::fromLatin1(DefaultPortText), this);
    txtPort->setObjectName("txtPort");
    txtPort->setFixedWidth(60);
    txtPort->setMaxLength(5);
    txtPort->installEventFilter(this);
    connect(txtPort, &QLineEdit::textChanged, this, [this] { txtPortChange(); });

    selTemplate = new QComboBox(this);
    selTemplate->setObjectName("selTemplate");
    selTemplate->addItem(QStringLiteral("Default"));
    selTemplate->model()->sort(0);
    selTemplate->setCurrentIndex(0);

    ac_Service = new QAction(style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("开始服务"), this);
    connect(ac_Service, &QAction::triggered, this, [this] { ac_ServiceExecute(); });
    btnService = new QToolButton(this);
    btnService->setObjectName("btnService");
    btnService->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnService->setDefaultAction(ac_Service);

    btnQuick = new QToolButton(this);
    btnQuick->setObjectName("btnQuick");
    btnQuick->setText(QStringLiteral("数据库维护"));
    btnQuick->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    btnQuick->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnQuick->setPopupMode(QToolButton::InstantPopup);
}

QWidget* TfrmSettings::BuildTopicPanel() {
    pnlTopic = new QWidget(this);
    pnlTopic->setObjectName("pnlTopic");
    auto* layout = new QVBoxLayout(pnlTopic);
    layout->setContentsMargins(0, 0, 0, 0);
    lstTopics = MakeList(
        pnlTopic,
        {QStringLiteral("  序号"), QStringLiteral("激活"), QStringLiteral("验证"), QStringLiteral("重做"),
         QStringLiteral("手批"), QStringLiteral("问卷标题"), QStringLiteral("   上线日期")},
        TopicTitleColumn);
    lstTopics->setObjectName("lstTopics");
    lstTopics->viewport()->installEventFilter(this);
    connect(lstTopics, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedTopic()) {
            ac_TopicEditExecute();
        }
    });
    connect(lstTopics, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        mnuTopic->popup(lstTopics->viewport()->mapToGlobal(position));
    });
    layout->addWidget(lstTopics, 1);

    ac_TopicFirst = new QAction(QStringLiteral("首页"), this);
    ac_TopicPrev = new QAction(QStringLiteral("上一页"), this);
    ac_TopicNext = new QAction(QStringLiteral("下一页"), this);
    ac_TopicLast = new QAction(QStringLiteral("末页"), this);
    ac_TopicFind = new QAction(QStringLiteral("查找问卷"), this);
    ConnectPaging(this, m_topicResult, ac_TopicFirst, ac_TopicPrev, ac_TopicNext, ac_TopicLast,
                  [this](int page) { ShowTopicPage(page); });
    connect(ac_TopicFind, &QAction::triggered, this, [this] { ac_TopicFindExecute(); });

    auto* bar = new QWidget(pnlTopic);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    topicPager = new TPagerBar(ac_TopicFirst, ac_TopicPrev, ac_TopicNext, ac_TopicLast, bar);
    selTopicPageNum = topicPager->Selector();
    selTopicPageNum->setObjectName("selTopicPageNum");
    lblTopicTotal = topicPager->CountLabel();
    lblTopicTotal->setObjectName("lblTopicTotal");
    connect(selTopicPageNum, &QComboBox::activated, this, [this](int index) { ShowTopicPage(index + 1); });
    barLayout->addWidget(topicPager);
    barLayout->addStretch(1);
    selFilterTopics = new QComboBox(bar);
    selFilterTopics->setObjectName("selFilterTopics");
    selFilterTopics->addItems(
        {QStringLiteral("全部问卷"), QStringLiteral("上线问卷"), QStringLiteral("下线问卷")});
    selFilterTopics->setCurrentIndex(0);
    connect(selFilterTopics, &QComboBox::activated, this,
            [this](int index) { selFilterTopicsChange(index); });
    barLayout->addWidget(selFilterTopics);
    txtTopicTitle = new QLineEdit(bar);
    txtTopicTitle->setObjectName("txtTopicTitle");
    txtTopicTitle->setMinimumWidth(140);
    connect(txtTopicTitle, &QLineEdit::returnPressed, ac_TopicFind, &QAction::trigger);
    barLayout->addWidget(txtTopicTitle);
    btnTopicFind = new QToolButton(bar);
    btnTopicFind->setDefaultAction(ac_TopicFind);
    barLayout->addWidget(btnTopicFind);
    chkHomePage = new QCheckBox(QStringLiteral("设为首页"), bar);
    chkHomePage->setEnabled(false);
    barLayout->addWidget(chkHomePage);
    layout->addWidget(bar);
    return pnlTopic;
}

QWidget* TfrmSettings::BuildQuestionnairePanel() {
    pnlQuestionnaire = new QWidget(this);
    pnlQuestionnaire->setObjectName("pnlQuestionnaire");
    auto* layout = new QVBoxLayout(pnlQuestionnaire);
    layout->setContentsMargins(0, 0, 0, 0);
    lstQuestionnaire =
        MakeList(pnlQuestionnaire,
                 {QStringLiteral("序号"), QStringLiteral("   类别"), QStringLiteral("问卷标题"),
                  QStringLiteral("   题数"), QStringLiteral("   总分"), QStringLiteral("   创建日期")},
                 QuestionnaireTitleColumn);
    lstQuestionnaire->setObjectName("lstQuestionnaire");
    connect(lstQuestionnaire, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedQuestionnaire()) {
            ac_EditQuestionnaireExecute();
        }
    });
    connect(lstQuestionnaire, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        mnuQuestionnaire->popup(lstQuestionnaire->viewport()->mapToGlobal(position));
    });
    layout->addWidget(lstQuestionnaire, 1);

    ac_First = new QAction(QStringLiteral("首页"), this);
    ac_Prev = new QAction(QStringLiteral("上一页"), this);
    ac_Next = new QAction(QStringLiteral("下一页"), this);
    ac_Last = new QAction(QStringLiteral("末页"), this);
    ac_Find = new QAction(QStringLiteral("查找问卷"), this);
    ConnectPaging(this, m_questionnaireResult, ac_First, ac_Prev, ac_Next, ac_Last,
                  [this](int page) { ShowQuestionnairePage(page); });
    connect(ac_Find, &QAction::triggered, this, [this] { ac_FindExecute(); });

    auto* bar = new QWidget(pnlQuestionnaire);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    questionnairePager = new TPagerBar(ac_First, ac_Prev, ac_Next, ac_Last, bar);
    selPageNum = questionnairePager->Selector();
    selPageNum->setObjectName("selPageNum");
    lblTotal = questionnairePager->CountLabel();
    lblTotal->setObjectName("lblTotal");
    connect(selPageNum, &QComboBox::activated, this, [this](int index) { ShowQuestionnairePage(index + 1); });
    barLayout->addWidget(questionnairePager);
    barLayout->addStretch(1);
    selCategory = new QComboBox(bar);
    selCategory->setObjectName("selCategory");
    selCategory->setMinimumContentsLength(8);
    barLayout->addWidget(selCategory);
    txtTitle = new QLineEdit(bar);
    txtTitle->setObjectName("txtTitle");
    txtTitle->setMinimumWidth(140);
    connect(txtTitle, &QLineEdit::returnPressed, ac_Find, &QAction::trigger);
    barLayout->addWidget(txtTitle);
    btnFind = new QToolButton(bar);
    btnFind->setDefaultAction(ac_Find);
    barLayout->addWidget(btnFind);
    layout->addWidget(bar);
    return pnlQuestionnaire;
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

void TfrmSettings::ReadSettings() {
    std::vector<std::string> addresses = m_context.addresses;
    if (addresses.empty()) {
        addresses.push_back("127.0.0.1");
    }
    for (const std::string& address : addresses) {
        selIP->addItem(Q(address));
    }
    selIP->setCurrentIndex(AddressIndex(addresses, m_context.config.ip));
    txtPort->setText(QString::number(m_context.config.port));
    const int templateIndex = selTemplate->findText(Q(m_context.config.templateName), Qt::MatchExactly);
    if (templateIndex >= 0) {
        selTemplate->setCurrentIndex(templateIndex);
    }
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

bool TfrmSettings::eventFilter(QObject* watched, QEvent* event) {
    const bool address = watched == selIP || watched == selIP->lineEdit();
    if (event->type() == QEvent::KeyPress && (address || watched == txtPort)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (IsTypedCharacter(text)) {
            const char32_t character = text.toUcs4().value(0);
            const bool accepted =
                address ? AcceptsAddressCharacter(character) : AcceptsPortCharacter(character);
            if (!accepted) {
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (address) {
            selIPExit();
        } else if (watched == txtPort) {
            txtPortExit();
        }
    } else if (event->type() == QEvent::MouseButtonRelease && watched == lstTopics->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            lstTopicsMouseUp(mouse->position().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmSettings::selIPExit() {
    if (!core::IsValidIPv4(selIP->currentText().toStdString()) && selIP->count() > 0) {
        selIP->setCurrentIndex(0);
        selIP->setEditText(selIP->itemText(0));
    }
}

void TfrmSettings::txtPortExit() {
    const QString text = Q(PortTextOnLeave(txtPort->text().trimmed().toStdString()));
    if (text != txtPort->text()) {
        txtPort->setText(text);
    }
}

void TfrmSettings::txtPortChange() {
    const QString digits = Q(DigitsOnly(txtPort->text().toStdString()));
    if (digits != txtPort->text()) {
        const int cursor = txtPort->cursorPosition();
        txtPort->setText(digits);
        txtPort->setCursorPosition(std::min<int>(cursor, digits.size()));
    }
}

void TfrmSettings::ShowServiceState(bool running) {
    const QIcon icon = style()->standardIcon(running ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay);
    const QString caption = running ? QStringLiteral("停止服务") : QStringLiteral("开始服务");
    ac_Service->setText(caption);
    ac_Service->setIcon(icon);
    ac_TopicService->setText(caption);
    ac_TopicService->setIcon(icon);
}

void TfrmSettings::SetServiceControls(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(selIP), static_cast<QWidget*>(txtPort), static_cast<QWidget*>(selTemplate),
          static_cast<QWidget*>(btnQuick), pnlTopic, pnlQuestionnaire}) {
        control->setEnabled(enabled);
    }
    m_context.host.SetServiceIndicator(!enabled);
}

void TfrmSettings::ac_ServiceExecute() {
    selIPExit();
    IServiceController& service = m_context.service;
    const bool stopping = service.Active();
    std::optional<int> port;
    if (!stopping) {
        // Checked before anything changes, so a refused port leaves the console as it was.
        port = PortFromText(txtPort->text().trimmed().toStdString());
        if (!port) {
            m_context.services.messages.Tell(core::MessageKind::Warning, PortRefusal);
            txtPort->setFocus();
            return;
        }
    }
    // The action, not only the button: the button takes the action's state whenever the action changes.
    ac_Service->setEnabled(false);
    if (stopping) {
        service.Stop();
        ShowServiceState(false);
        m_context.state.serviceRunning = false;
        SetServiceControls(true);
    } else {
        ShowServiceState(true);
        SetServiceControls(false);
        service.SetAddress(selIP->currentText().toStdString(), *port);
        service.SetDefaultTemplate();
        service.ClearHomePage();
        if (!service.Start()) {
            m_context.services.messages.Tell(core::MessageKind::Error,
                                             "问卷服务器启动失败，请检查网络设置后重启程序。");
            window()->repaint();
            QApplication::processEvents();
            m_context.host.EndProgram();
            return;
        }
        m_context.state.serviceRunning = true;
        m_context.state.guestNavigation = service.GuestNavigation();
        m_context.state.userNavigation = service.UserNavigation();
    }
    btnService->setDefaultAction(ac_Service);
    QTimer::singleShot(ServiceButtonPauseMs, ac_Service, [action = ac_Service] { action->setEnabled(true); });
}

// ---- lists ----

void TfrmSettings::ReloadIfStale() {
    if (!m_context.state.listsStale) {
        return;
    }
    LoadCategoryFilter();
    m_questionnaireQuery = DefaultQuestionnaireQuery();
    LoadQuestionnaireList();
    ShowQuestionnairePage(1);
    m_topicQuery = DefaultTopicQuery();
    LoadTopicList();
    ShowTopicPage(1);
    m_context.state.listsStale = false;
}

void TfrmSettings::ReloadLists() {
    LoadCategoryFilter();
    LoadQuestionnaireList();
    ShowQuestionnairePage(1);
    LoadTopicList();
    ShowTopicPage(1);
}

void TfrmSettings::LoadCategoryFilter() {
    selCategory->clear();
    if (!m_context.database.IsOpen()) {
        selCategory->addItem(QStringLiteral("全部类别"), QVariant::fromValue<qlonglong>(0));
        return;
    }
    for (const TCategoryEntry& entry : LoadCategoryEntries(m_context.database.Db())) {
        selCategory->addItem(Q(entry.text), QVariant::fromValue<qlonglong>(entry.categoryId));
    }
    selCategory->setCurrentIndex(0);
}

void TfrmSettings::LoadQuestionnaireList() {
    questionnairePager->Clear();
    m_questionnaireResult.Clear();
    if (!m_context.database.IsOpen() ||
        !m_questionnaireResult.Load(m_context.database.Db(), m_questionnaireQuery)) {
        return;
    }
    questionnairePager->ShowLoaded(m_questionnaireResult);
}

void TfrmSettings::ShowQuestionnairePage(int n) {
    if (!m_questionnaireResult.HasResult()) {
        return;
    }
    m_questionnaireResult.ShowPage(n);
    lstQuestionnaire->clear();
    const int first = m_questionnaireResult.FirstRow();
    const int last = m_questionnaireResult.LastRow();
    if (first <= last) {
        for (int row = first; row <= last; ++row) {
            const TQuestionnaireRow values = QuestionnaireRow(m_questionnaireResult.RowAt(row));
            auto* item = new QTreeWidgetItem(lstQuestionnaire);
            for (int column = 0; column < static_cast<int>(values.columns.size()); ++column) {
                item->setText(column, Q(values.columns[column]));
            }
            item->setData(0, IdRole, QVariant::fromValue<qlonglong>(values.questionnaireId));
        }
    }
    questionnairePager->ShowPage(m_questionnaireResult);
}

void TfrmSettings::LoadTopicList() {
    topicPager->Clear();
    m_topicResult.Clear();
    if (!m_context.database.IsOpen() || !m_topicResult.Load(m_context.database.Db(), m_topicQuery)) {
        return;
    }
    topicPager->ShowLoaded(m_topicResult);
}

void TfrmSettings::FillTopicItem(QTreeWidgetItem& item, const std::vector<std::string>& columns,
                                 bool active) {
    for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
        item.setText(column, Q(columns[column]));
    }
    // Drawn, not user-checkable: lstTopicsMouseUp toggles it only after the database took the change.
    item.setData(0, Qt::CheckStateRole, active ? Qt::Checked : Qt::Unchecked);
}

void TfrmSettings::ShowTopicPage(int n) {
    if (!m_topicResult.HasResult()) {
        return;
    }
    m_topicResult.ShowPage(n);
    lstTopics->clear();
    const int first = m_topicResult.FirstRow();
    const int last = m_topicResult.LastRow();
    if (first <= last) {
        for (int row = first; row <= last; ++row) {
            const TTopicRow values = TopicRow(m_topicResult.RowAt(row));
            auto* item = new QTreeWidgetItem(lstTopics);
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            FillTopicItem(*item, values.columns, values.active);
            item->setData(0, IdRole, QVariant::fromValue<qlonglong>(values.topicId));
        }
    }
    topicPager->ShowPage(m_topicResult);
}

void TfrmSettings::ac_FindExecute() {
    const qlonglong category = selCategory->currentIndex() > 0 ? selCategory->currentData().toLongLong() : 0;
    m_questionnaireQuery = FindQuestionnaireQuery(category, txtTitle->text().toStdString());
    LoadQuestionnaireList();
    ShowQuestionnairePage(1);
}

void TfrmSettings::ac_TopicFindExecute() {
    m_topicQuery = FindTopicQuery(txtTopicTitle->text().toStdString());
    LoadTopicList();
    ShowTopicPage(1);
}

void TfrmSettings::selFilterTopicsChange(int index) {
    static constexpr TopicFilter filters[] = {TopicFilter::All, TopicFilter::Active, TopicFilter::Inactive};
    m_topicQuery = FilterTopicQuery(index >= 0 && index < 3 ? filters[index] : TopicFilter::All);
    LoadTopicList();
    ShowTopicPage(1);
}

QRect TfrmSettings::CheckBoxRect(QTreeWidget& list, QTreeWidgetItem& item) {
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualItemRect(&item);
    option.rect.setWidth(list.header()->sectionSize(0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item.text(0);
    option.font = list.font();
    option.fontMetrics = list.fontMetrics();
    option.showDecorationSelected = true;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
}

void TfrmSettings::lstTopicsMouseUp(const QPoint& position) {
    lstTopics->setEnabled(false);
    QTreeWidgetItem* item = lstTopics->itemAt(position);
    if (item && lstTopics->columnAt(position.x()) == 0 &&
        CheckBoxRect(*lstTopics, *item).contains(position)) {
        const bool ticked = item->checkState(0) != Qt::Checked;
        const qlonglong topicId = item->data(0, IdRole).toLongLong();
        if (m_context.service.SetTopicActive(topicId, ticked ? 1 : 0)) {
            item->setData(0, Qt::CheckStateRole, ticked ? Qt::Checked : Qt::Unchecked);
            item->setText(1, QString::fromUtf8(YesNo(ticked)));
        } else {
            m_context.services.messages.Tell(core::MessageKind::Warning, "修改问卷激活状态失败");
        }
    }
    lstTopics->setEnabled(true);
}

QTreeWidgetItem* TfrmSettings::SelectedTopic() const {
    const auto selected = lstTopics->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

QTreeWidgetItem* TfrmSettings::SelectedQuestionnaire() const {
    const auto selected = lstQuestionnaire->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void TfrmSettings::UpdateQuestionnaireMenu() {
    const bool selected = SelectedQuestionnaire() != nullptr;
    ac_CreateQuestionnaire->setVisible(true);
    ac_EditQuestionnaire->setVisible(selected);
    ac_DeleteQuestionnaire->setVisible(selected);
    ac_ToTopic->setVisible(selected);
}

void TfrmSettings::UpdateTopicMenu() {
    const bool selected = SelectedTopic() != nullptr;
    ac_TopicEdit->setVisible(selected);
    ac_TopicDelete->setVisible(selected);
    ac_TopicService->setVisible(!selected);
}

std::string TfrmSettings::Today() const {
    const std::tm local = core::LocalTime(m_context.clock());
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return date;
}

void TfrmSettings::ac_CreateQuestionnaireExecute() {
    if (m_editors && m_editors->CreateQuestionnaire()) {
        ac_FindExecute();
    }
}

void TfrmSettings::ac_EditQuestionnaireExecute() {
    QTreeWidgetItem* item = SelectedQuestionnaire();
    if (!item || !m_editors || !m_context.database.IsOpen()) {
        return;
    }
    const auto saved = m_editors->EditQuestionnaire(item->data(0, IdRole).toLongLong());
    if (!saved) {
        return;
    }
    const std::string category = m_context.database.Db().QueryString(
        "SELECT Name FROM Category WHERE CategoryID = ?", {saved->categoryId});
    item->setText(1, Q(category));
    item->setText(2, Q(saved->title));
    item->setText(3, QString::number(saved->questionCount));
    item->setText(4, Q(saved->totalScore));
    item->setText(5, Q(Today()));
}

void TfrmSettings::ac_ToTopicExecute() {
    QTreeWidgetItem* item = SelectedQuestionnaire();
    if (!item || !m_editors) {
        return;
    }
    if (m_editors->PublishQuestionnaire(item->data(0, IdRole).toLongLong(),
                                        item->text(QuestionnaireTitleColumn).toStdString())) {
        LoadTopicList();
        ShowTopicPage(1);
    }
}

void TfrmSettings::ac_TopicEditExecute() {
    QTreeWidgetItem* item = SelectedTopic();
    if (!item || !m_editors) {
        return;
    }
    const auto saved = m_editors->EditTopic(item->data(0, IdRole).toLongLong());
    if (!saved) {
        return;
    }
    item->setData(0, Qt::CheckStateRole, saved->active ? Qt::Checked : Qt::Unchecked);
    item->setText(1, QString::fromUtf8(YesNo(saved->active)));
    item->setText(2, QString::fromUtf8(YesNo(saved->verified)));
    item->setText(3, QString::fromUtf8(YesNo(saved->canRepost)));
    item->setText(4, QString::fromUtf8(YesNo(saved->markByHand)));
    item->setText(TopicTitleColumn, Q(saved->title));
    item->setText(6, Q(Today()));
}

namespace {

// Disables a window for the length of a deletion, enabled again on every path.
class Disabled {
public:
    explicit Disabled(QWidget* widget) : m_widget(widget) { m_widget->setEnabled(false); }
    ~Disabled() { m_widget->setEnabled(true); }
    Disabled(const Disabled&) = delete;
    Disabled& operator=(const Disabled&) = delete;

private:
    QWidget* m_widget;
};

}  // namespace

void TfrmSettings::ac_DeleteQuestionnaireExecute() {
    QTreeWidgetItem* item = SelectedQuestionnaire();
    if (!item || !m_context.database.IsOpen()) {
        return;
    }
    if (!m_context.services.messages.Ask(core::MessageKind::Warning,
                                         "删除问卷将同时删除所有相关数据，是否继续？")) {
        return;
    }
    Disabled disabled(this);
    ui::IProgressDialog& progress = m_context.services.progress;
    TListDeletion deletion(m_context.database.Db(), m_context.paths.AttachmentFolder(), progress);
    if (!deletion.DeleteQuestionnaire(item->data(0, IdRole).toLongLong())) {
        return;
    }
    ui::ProgressHider hider(progress);
    // Reloaded, not only the row removed: the held result would bring the deleted row back on
    // the next page change, and the count would be wrong.
    const int page = m_questionnaireResult.CurrentPage();
    LoadQuestionnaireList();
    ShowQuestionnairePage(page);
    ui::StepProgress(progress);
    LoadTopicList();
    ui::StepProgress(progress);
    ShowTopicPage(1);
    ui::StepProgress(progress);
    progress.SetPosition(0);
}

void TfrmSettings::ac_TopicDeleteExecute() {
    QTreeWidgetItem* item = SelectedTopic();
    if (!item || !m_context.database.IsOpen()) {
        return;
    }
    ui::IProgressDialog& progress = m_context.services.progress;
    TListDeletion deletion(m_context.database.Db(), m_context.paths.AttachmentFolder(), progress);
    const qlonglong topicId = item->data(0, IdRole).toLongLong();
    const std::string questionnaireId = deletion.TopicQuestionnaire(topicId);
    if (!m_context.services.messages.Ask(core::MessageKind::Warning,
                                         "删除上线问卷将同时删除所有相关数据，是否继续？")) {
        return;
    }
    Disabled disabled(this);
    if (!deletion.DeleteTopic(topicId, questionnaireId)) {
        return;
    }
    ui::ProgressHider hider(progress);
    // Reloaded for the same reason as after a questionnaire deletion.
    const int page = m_topicResult.CurrentPage();
    LoadTopicList();
    ShowTopicPage(page);
    ui::StepProgress(progress);
    progress.SetPosition(0);
}

// ---- database object for maintenance ----

void TfrmSettings::CloseDatabase() {
    m_context.service.Release();
    m_context.database.Close();
}

void TfrmSettings::OpenDatabase() {
    m_context.database.Open();
    m_context.service.Renew(m_context.database.Db());
}

}  // namespace console

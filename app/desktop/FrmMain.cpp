/*
 * Runs the desktop program's main window. The constructor builds the navigation bar beside a
 * scrolling stacked panel. Initialize then opens the log, the database and the service and
 * registers every embedded window. Each window is made by its factory at registration and stays in
 * the panel's stack; triggering its entry runs beforeShow, brings the window forward and puts its
 * caption in the title. The window is also the console's host: it closes and reopens every data
 * window's data around database maintenance, refuses to close while the service runs, and saves
 * the console's settings on close.
 */
#include "app/desktop/FrmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "app/desktop/AdminWindows.h"
#include "app/desktop/FrmAbout.h"
#include "app/desktop/ProgramTexts.h"
#include "console/FrmSettings.h"
#include "console/QuestionnaireService.h"
#include "console/ServiceSettings.h"
#include "core/DatabaseFileCheck.h"
#include "core/DatabaseKey.h"
#include "core/DatabaseSchema.h"
#include "core/SqliteConnection.h"
#include "core/VersionLabel.h"
#include "marking/FrmMarkByHand.h"
#include "stats/FrmStats.h"
#include "ui/AdminPromptAdapter.h"
#include "ui/DataWindow.h"
#include "ui/LocalAddresses.h"
#include "ui/NavigationBar.h"
#include "ui/TrayIcon.h"
#include "ui/WindowContext.h"
#include "web/http/HttpServer.h"

namespace app {

namespace {

constexpr int WindowWidth = 1024;
constexpr int WindowHeight = 740;
constexpr int NavigationWidth = 129;

QString Caption(const QString& form) {
    return QString::fromUtf8(ProductName) + QString::fromUtf8(core::ProductVersion) + QStringLiteral(" - ") +
           form;
}

}  // namespace

// Only the layout is built here. The log, database, service and windows come from Initialize, so
// until it succeeds those members stay null.
TfrmMain::TfrmMain(TMainOptions options, QWidget* parent)
    : QMainWindow(parent), m_options(std::move(options)) {
    setObjectName("frmMain");
    setWindowTitle(QString::fromUtf8(ProductName));
    BuildWindow();
}

TfrmMain::~TfrmMain() {
    // The server's handlers read the page engine; both go before the database object they use.
    if (m_service) {
        m_service->Release();
    }
    m_service.reset();
    // Closed explicitly once the service is gone. The TDatabaseHost object itself is freed later
    // with the other members, which still refer to it.
    if (m_database) {
        m_database->Close();
    }
}

void TfrmMain::BuildWindow() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    m_navigation = new ui::TNavigationBar(splitter);
    m_navigation->setObjectName("barNavigation");
    m_navigation->setMinimumWidth(NavigationWidth);
    // The panel scrolls rather than grow the main window: a form wider or taller than the space left
    // would otherwise push the window past the screen.
    auto* panelArea = new QScrollArea(splitter);
    panelArea->setFrameShape(QFrame::NoFrame);
    panelArea->setWidgetResizable(true);
    m_panel = new QStackedWidget(panelArea);
    m_panel->setObjectName("pnlEmbedded");
    panelArea->setWidget(m_panel);
    splitter->addWidget(m_navigation);
    splitter->addWidget(panelArea);
    // Only the panel side stretches, so widening the window leaves the bar's width alone. The
    // sizes split the default 1024 pixels into 129 for the bar and 895 for the panel.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({NavigationWidth, WindowWidth - NavigationWidth});
    setCentralWidget(splitter);

    m_systemGroup = m_navigation->AddGroup(QStringLiteral("系统功能"));
    // Twelve entries: compact, so the group fits the default window height.
    m_adminGroup = m_navigation->AddGroup(QStringLiteral("后台管理"), true);
    // The admin group starts collapsed; FormShow expands the system group on the first showing.
    m_navigation->SetExpanded(m_adminGroup, false);
    m_tray = new ui::TTrayIcon(this, this);
    m_tray->setObjectName("trayIcon");
    m_tray->SetToolTip(QString::fromUtf8(ProductName));
}

// Each step needs the one before it. The log must exist to report a refused database, and the open
// database is needed for the version check and the service. A false return leaves the later
// members null, which is why the destructor tests m_service and m_database.
bool TfrmMain::Initialize() {
    const core::ProgramPaths& paths = m_options.paths;
    ui::TAdminPromptAdapter prompt(m_options.services.messages, m_options.services.progress);
    m_log = std::make_unique<core::TLogFile>(paths.LogFolder());
    m_log->CleanUp();
    // A built-in key is reported in three places: the log, standard error and a warning box.
    if (m_options.key.builtIn) {
        m_log->Log(core::BuiltInKeyWarning(paths));
        std::cerr << core::BuiltInKeyWarning(paths) << std::endl;
        prompt.Tell(core::MessageKind::Warning, core::BuiltInKeyWarningZh(paths));
    }
    paths.MakeDatabaseFolderPrivate();
    const core::DatabaseLocation location{paths.DatabasePath(), paths.DatabaseBackupPath(),
                                          m_options.databaseKey};
    // Opening creates a missing file; an empty new file would then be refused as "非法" on every
    // later start instead of being reported missing.
    if (core::DatabaseMissing(location.path, prompt)) {
        return false;
    }
    m_database = std::make_unique<core::TDatabaseHost>(location, *m_log);
    try {
        m_database->Open();
    } catch (const core::SqliteKeyError& error) {
        m_log->Log(error.what());
        std::cerr << "questionnaire: " << core::WrongKeyMessage(m_options.key, location.path) << std::endl;
        prompt.Tell(core::MessageKind::Error, core::WrongKeyMessageZh(m_options.key, location.path));
        return false;
    } catch (const std::exception& error) {
        m_log->Log(error.what());
        prompt.Tell(core::MessageKind::Error,
                    "数据库文件 \"" + location.path + "\" 非法：\r\n" + error.what());
        return false;
    }
    if (core::CheckDatabaseVersion(m_database->Db(), location, prompt) == core::StartDecision::EndProgram) {
        return false;
    }

    // A makeService option replaces the real questionnaire service with another controller.
    // Otherwise the service is built over the same paths, key and log, and Renew hands it the open
    // connection.
    if (m_options.makeService) {
        m_service = m_options.makeService(*m_log);
    } else {
        m_service = std::make_unique<console::TQuestionnaireService>(paths, m_options.databaseKey, *m_log);
    }
    m_service->Renew(m_database->Db());
    m_state.serviceRunning = false;
    m_state.listsStale = true;

    m_config.emplace(paths.ConfigPath());
    m_versionLabel = core::VersionLabel();

    // Addresses given in the options take precedence; with none, the machine's local IPv4
    // addresses are offered to the console.
    std::vector<std::string> addresses = m_options.addresses;
    if (addresses.empty()) {
        addresses = ui::LocalIPv4Addresses();
    }
    m_editors =
        std::make_unique<authoring::TEditors>(authoring::TAuthoringContext{.paths = paths,
                                                                           .log = *m_log,
                                                                           .database = *m_database,
                                                                           .services = m_options.services,
                                                                           .colors = m_colors,
                                                                           .input = m_input},
                                              this);
    const ui::TWindowContext window{.paths = paths,
                                    .databaseKey = m_options.databaseKey,
                                    .log = *m_log,
                                    .database = *m_database,
                                    .state = m_state,
                                    .services = m_options.services,
                                    .editors = m_editors->Editors()};
    // The console reads Config.ini once, when it is made.
    console::TConsoleContext context{.window = window,
                                     .service = *m_service,
                                     .host = *this,
                                     .config = m_config->Read(),
                                     .addresses = std::move(addresses)};
    // The factory moves context, a local captured by reference. This works only because
    // AddEmbeddedWindow calls the factory before Initialize returns.
    m_acSettings = AddEmbeddedWindow(
        m_systemGroup, {.name = QStringLiteral("ac_Settings"),
                        .caption = QStringLiteral("服务器管理"),
                        .icon = style()->standardIcon(QStyle::SP_ComputerIcon),
                        .factory =
                            [this, &context](QWidget* panel) {
                                m_settings = new console::TfrmSettings(std::move(context), panel);
                                return m_settings;
                            },
                        .beforeShow = [this] { m_settings->ShowCurrentData(); }});
    RegisterWindows(window);
    return true;
}

// Above 768 pixels the window is centred in the work area: for a 1920 by 1040 area at the origin,
// x = (1920 - 1024) / 2 = 448 and y = (1040 - 740) / 2 = 150. At 768 or less it goes to the
// top-left corner at its default size.
QRect TfrmMain::InitialGeometry(int desktopHeight, const QRect& workArea) {
    if (desktopHeight > 768) {
        return QRect(workArea.left() + (workArea.width() - WindowWidth) / 2,
                     workArea.top() + (workArea.height() - WindowHeight) / 2, WindowWidth, WindowHeight);
    }
    return QRect(0, 0, WindowWidth, WindowHeight);
}

// showEvent runs on every showing, including a restore from minimised; m_shown limits FormShow to
// the first.
void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The geometry is taken from the screen the window actually appears on. Without a screen, the
// window keeps its size and place.
void TfrmMain::FormShow() {
    if (QScreen* screen = this->screen()) {
        const QRect area = InitialGeometry(screen->geometry().height(), screen->availableGeometry());
        resize(area.size());
        move(area.topLeft());
    }
    m_navigation->SetExpanded(m_systemGroup, true);
    ac_SettingsExecute();
    // Only the first leftover argument counts: "-author" or "-mail" there shows the matching text
    // in a message after the settings window is shown.
    const std::string first = m_options.arguments.empty() ? std::string() : m_options.arguments.front();
    if (first == "-author" || first == "-mail") {
        m_options.services.messages.Tell(core::MessageKind::Information,
                                         first == "-author" ? AuthorText() : MailText());
    }
}

// The title changes even for a null form. Forms from AddEmbeddedWindow are already in the stack;
// any other form is added on its first showing, and indexOf keeps it from being added twice.
void TfrmMain::ShowEmbeddedForm(const QString& caption, QWidget* form) {
    setWindowTitle(Caption(caption));
    if (!form) {
        return;
    }
    if (m_panel->indexOf(form) < 0) {
        m_panel->addWidget(form);
    }
    m_panel->setCurrentWidget(form);
}

// The factory runs now, not on the first trigger, so every window exists from registration on. The
// handler keeps its own copies of the caption and beforeShow, and the form stays owned by the
// panel, its parent.
QAction* TfrmMain::AddEmbeddedWindow(int group, TEmbeddedWindow window) {
    if (!window.factory) {
        throw std::logic_error("the window entry \"" + window.caption.toStdString() + "\" has no factory");
    }
    auto* action = new QAction(window.icon, window.caption, this);
    action->setObjectName(window.name);
    action->setVisible(window.visible);
    m_navigation->AddEntry(group, action, window.entryText);
    QWidget* form = window.factory(m_panel);
    // In the panel's stack at once: a child of the panel outside it would be drawn over the one shown.
    m_panel->addWidget(form);
    m_embedded.push_back(form);
    connect(action, &QAction::triggered, this,
            [this, form, caption = window.caption, beforeShow = std::move(window.beforeShow)] {
                if (beforeShow) {
                    beforeShow();
                }
                ShowEmbeddedForm(caption, form);
            });
    return action;
}

void TfrmMain::TriggerIfMade(QAction* action) {
    if (action) {
        action->trigger();
    }
}

void TfrmMain::RegisterWindows(const ui::TWindowContext& window) {
    // The stats window gets ServerState as a callback, so it reads the console's current address,
    // port and template each time it asks.
    m_acStats =
        AddEmbeddedWindow(m_systemGroup, {.name = QStringLiteral("ac_Stats"),
                                          .caption = QStringLiteral("问卷统计分析"),
                                          .icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                          .factory =
                                              [this, &window](QWidget* panel) {
                                                  return m_stats = new stats::TfrmStats(
                                                             window, [this] { return ServerState(); }, panel);
                                              },
                                          .beforeShow = [this] { m_stats->ShowCurrentData(); }});
    m_acMarkByHand = AddEmbeddedWindow(
        m_systemGroup, {.name = QStringLiteral("ac_MarkByHand"),
                        .caption = QStringLiteral("问卷手动批改"),
                        .icon = style()->standardIcon(QStyle::SP_FileDialogContentsView),
                        .factory =
                            [this, &window](QWidget* panel) {
                                return m_markByHand = new marking::TfrmMarkByHand(window.database, panel);
                            },
                        .beforeShow = [this] { m_markByHand->Refresh(); }});
    // The About entry is a plain action that runs a modal dialog and has no window in the panel.
    m_acAbout = new QAction(style()->standardIcon(QStyle::SP_MessageBoxInformation),
                            QStringLiteral("墨禾软件"), this);
    m_acAbout->setObjectName("ac_About");
    connect(m_acAbout, &QAction::triggered, this, [this] { ac_AboutExecute(); });
    m_navigation->AddEntry(m_systemGroup, m_acAbout, QStringLiteral("墨禾系列软件"));
    // After the console: the data module opens when it is made.
    m_admin = std::make_unique<TAdminWindows>(
        window, [this](bool enabled) { SetMainWindowEnabled(enabled); }, this);
    m_admin->Register(*this, m_adminGroup);
}

void TfrmMain::CloseData() {
    // Only forms that implement ui::IDataWindow take part; the dynamic_cast skips the rest. The
    // windows close before the data module.
    for (QWidget* form : m_embedded) {
        if (auto* dataWindow = dynamic_cast<ui::IDataWindow*>(form)) {
            dataWindow->CloseData();
        }
    }
    if (m_admin) {
        m_admin->CloseData();
    }
}

void TfrmMain::OpenData() {
    // The reverse of CloseData: the module opens before the windows reopen over it.
    if (m_admin) {
        m_admin->OpenData();
    }
    for (QWidget* form : m_embedded) {
        if (auto* dataWindow = dynamic_cast<ui::IDataWindow*>(form)) {
            dataWindow->OpenData();
        }
    }
}

void TfrmMain::ac_AboutExecute() {
    TfrmAbout about(this);
    m_options.services.modal.Run(about);
}

bool TfrmMain::CheckDatabaseFile(const std::string& path) {
    ui::TAdminPromptAdapter prompt(m_options.services.messages, m_options.services.progress);
    return core::CheckDatabaseFile(path, m_options.databaseKey, prompt, *m_log);
}

// showNormal restores a minimised window first; raise and activateWindow then put it above other
// windows and give it focus.
void TfrmMain::BringToFront() {
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // While the service runs, closing is refused with a warning unless EndProgram is ending the
    // run. On that forced end the settings are not saved either.
    if (m_state.serviceRunning && !m_ending) {
        m_options.services.messages.Tell(core::MessageKind::Warning, "请先停止问卷服务器");
        event->ignore();
        return;
    }
    if (!m_ending) {
        WriteSettings();
    }
    event->accept();
}

core::ServerState TfrmMain::ServerState() const {
    // Before the settings window exists, a default-constructed state is returned.
    if (!m_settings) {
        return {};
    }
    return {.address = m_settings->AddressText().toStdString(),
            .port = m_settings->PortText().toStdString(),
            .templateName = m_settings->TemplateText().toStdString(),
            .running = m_state.serviceRunning};
}

void TfrmMain::WriteSettings() {
    if (!m_settings || !m_config) {
        return;
    }
    // Starts from the stored configuration so blank fields keep their saved values. An empty
    // address or template is ignored, and so is a port that fails to parse, with a warning; an
    // empty port is ignored silently. Registration is always taken from the console.
    core::ServiceConfig config = m_config->Read();
    const std::string address = m_settings->AddressText().toStdString();
    const std::string port = m_settings->PortText().toStdString();
    const std::string templateName = m_settings->TemplateText().toStdString();
    if (!address.empty()) {
        config.ip = address;
    }
    if (const auto checkedPort = console::PortFromText(port)) {
        config.port = *checkedPort;
    } else if (!port.empty()) {
        // The stored port stays.
        m_options.services.messages.Tell(core::MessageKind::Warning, console::PortRefusal);
    }
    if (!templateName.empty()) {
        config.templateName = templateName;
    }
    config.allowRegistration = m_settings->RegistrationAllowed();
    // A failed write is logged and shown but does not stop the window from closing.
    try {
        m_config->Write(config);
    } catch (const std::exception& error) {
        m_log->Log(error.what());
        m_options.services.messages.Tell(core::MessageKind::Warning,
                                         "保存设置失败：" + std::string(error.what()));
    }
}

void TfrmMain::SetServiceIndicator(bool running) {
    m_tray->SetActive(running);
}

void TfrmMain::SetMainWindowEnabled(bool enabled) {
    setEnabled(enabled);
}

void TfrmMain::EndProgram() {
    // Set before the exit so that a close arriving during it is neither refused nor followed by
    // saving the settings. The exit status is 1.
    m_ending = true;
    QApplication::exit(1);
}

}  // namespace app

#pragma once
// The main window: the navigation bar, the panel that shows one embedded administration window at
// a time, the shared services, the notification-area icon and the program's start and end.

#include <QMainWindow>
#include <QRect>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/EmbeddedWindow.h"
#include "app/desktop/MainOptions.h"
#include "authoring/Editors.h"
#include "console/ConsoleHost.h"
#include "core/ConfigStore.h"
#include "core/DatabaseHost.h"
#include "core/stats/GlobalStatistics.h"
#include "ui/ProgramState.h"
#include "ui/QtColorDialog.h"
#include "ui/QtInputBox.h"
#include "ui/WindowContext.h"

class QAction;
class QStackedWidget;

namespace web {
class HttpServer;
class IHttpHandler;
}  // namespace web

namespace console {
class TfrmSettings;
}  // namespace console

namespace marking {
class TfrmMarkByHand;
}
namespace stats {
class TfrmStats;
}

namespace ui {
class TNavigationBar;
class TTrayIcon;
}  // namespace ui

namespace ui {
struct TWindowContext;
}  // namespace ui

namespace app {

class TAdminWindows;

inline constexpr const char* ProductName = "墨禾问卷在线";

class TfrmMain : public QMainWindow, private console::IConsoleHost {
    Q_OBJECT

public:
    explicit TfrmMain(TMainOptions options, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Start-up after the window exists: log, database, version check, service, settings, windows.
    // False when the program must end (the administrator has been told why).
    bool Initialize();

    // Shows a window in the embedded-window panel and names it in the caption.
    void ShowEmbeddedForm(const QString& caption, QWidget* form);
    // Adds an entry to a bar group that shows the window the factory makes; returns its action. An
    // entry without a factory is a programming error (std::logic_error).
    QAction* AddEmbeddedWindow(int group, TEmbeddedWindow window);
    // True when the file opens with the key, is intact and is a questionnaire database; otherwise
    // the refusal has been shown.
    bool CheckDatabaseFile(const std::string& path);

    // Brings the window to the front, restoring it when minimised (a second copy asked for it).
    void BringToFront();
    // Where the window goes on first showing, for a desktop of that height and work area.
    static QRect InitialGeometry(int desktopHeight, const QRect& workArea);

    // Set when a failed start of the service ends the program: the settings are then not saved.
    bool Ending() const { return m_ending; }

    ui::TProgramState& State() { return m_state; }
    core::TDatabaseHost* DatabaseHost() { return m_database.get(); }
    core::TLogFile* Log() { return m_log.get(); }
    int SystemGroup() const { return m_systemGroup; }
    int AdminGroup() const { return m_adminGroup; }
    // The "后台管理" entries and the data module; made by Initialize.
    TAdminWindows* AdminWindows() const { return m_admin.get(); }

    void ac_SettingsExecute() { TriggerIfMade(m_acSettings); }
    void ac_StatsExecute() { TriggerIfMade(m_acStats); }
    void ac_AboutExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
    // The window's actions exist once Initialize has made the windows.
    static void TriggerIfMade(QAction* action);
    void RegisterWindows(const ui::TWindowContext& window);
    // The service's address, port, template and state as the server console shows them.
    core::ServerState ServerState() const;
    void FormShow();
    void WriteSettings();

    // IConsoleHost
    void SetServiceIndicator(bool running) override;
    void SetMainWindowEnabled(bool enabled) override;
    void CloseData() override;
    void OpenData() override;
    void EndProgram() override;

    TMainOptions m_options;
    std::unique_ptr<core::TLogFile> m_log;
    std::unique_ptr<core::TDatabaseHost> m_database;
    std::unique_ptr<console::IServiceController> m_service;
    ui::TQtColorDialog m_colors{this};
    ui::TQtInputBox m_input{this};
    std::unique_ptr<authoring::TEditors> m_editors;
    std::optional<core::ConfigStore> m_config;
    std::unique_ptr<TAdminWindows> m_admin;
    ui::TProgramState m_state;
    std::string m_versionLabel;

    QAction* m_acSettings = nullptr;
    QAction* m_acStats = nullptr;
    QAction* m_acMarkByHand = nullptr;
    QAction* m_acAbout = nullptr;
    ui::TNavigationBar* m_navigation = nullptr;
    QStackedWidget* m_panel = nullptr;
    console::TfrmSettings* m_settings = nullptr;
    stats::TfrmStats* m_stats = nullptr;
    marking::TfrmMarkByHand* m_markByHand = nullptr;
    std::vector<QWidget*> m_embedded;
    ui::TTrayIcon* m_tray = nullptr;
    int m_systemGroup = 0;
    int m_adminGroup = 0;
    bool m_shown = false;
    bool m_ending = false;
};

}  // namespace app

// The main window: start-up, caption, closing rules, settings file, single instance.

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "admin/FrmDBBrowser.h"
#include "admin/FrmDBCategory.h"
#include "app/desktop/AdminWindows.h"
#include "app/desktop/DesktopArguments.h"
#include "app/desktop/FrmMain.h"
#include "app/desktop/ProgramTexts.h"
#include "console/FrmSettings.h"
#include "console/ServiceSettings.h"
#include "core/ConfigStore.h"
#include "core/DatabaseSchema.h"
#include "core/admin/TableDefinitions.h"
#include "tests/gui/support/ConsoleFixture.h"
#include "tests/support/FakeAdminPrompt.h"
#include "ui/DataWindow.h"
#include "ui/NavigationBar.h"
#include "ui/QtTranslations.h"
#include "ui/SingleInstance.h"
#include "ui/TrayIcon.h"
#include "ui/testing/Find.h"

using ui::testing::Find;

namespace {

// Each test gets a fresh temporary program folder with a newly created database. The fixture also
// holds fake message box, progress, file dialog, modal runner and sheet editor objects that are
// handed to the window, so tests read what the window said through `messages` rather than through
// real dialogs.
class MainWindow : public ::testing::Test {
protected:
    // All members, including `folder`, are built before this body runs, so the database can be
    // created inside the folder. Tests that need a missing or foreign database remove or overwrite
    // it afterwards.
    MainWindow() {
        testsupport::FakeAdminPrompt prompt;
        core::TLogFile log(folder.Paths().LogFolder());
        core::CreateDatabase(Location(), prompt, log);
    }

    // Pairs the folder's database and backup paths with the test key. Start() defaults to that
    // same key, so a window started with defaults can open the database the constructor made.
    core::DatabaseLocation Location() const {
        return {folder.Paths().DatabasePath(), folder.Paths().DatabaseBackupPath(), testsupport::TestKey};
    }

    // Builds the main window but does not initialize it. Callers must call Initialize() and check
    // its result before using the window. Passing another key choice, together with its key file
    // path, drives the wrong-key path.
    std::unique_ptr<app::TfrmMain> Start(std::vector<std::string> arguments = {},
                                         core::TDatabaseKeyChoice key = {testsupport::TestKey}) {
        // The options carry the folder's paths, the key, the command-line arguments, the five
        // fakes, a service factory, two addresses for the IP box and the key choice. The first
        // address is index 0 in the IP box, as the settings test relies on.
        app::TMainOptions options{folder.Paths(),
                                  key.key,
                                  std::move(arguments),
                                  {messages, progress, files, modal, sheets},
                                  [this](core::TLogFile&) {
                                      // The factory keeps a raw pointer to the fake service it
                                      // hands over as a unique_ptr. Tests can then steer the
                                      // service, for example through startSucceeds, after the
                                      // window owns it.
                                      auto fake = std::make_unique<guitest::TFakeService>();
                                      service = fake.get();
                                      return fake;
                                  },
                                  {"192.168.1.5", "10.0.0.2"},
                                  key};
        auto window = std::make_unique<app::TfrmMain>(std::move(options));
        return window;
    }

    // Sends a synthetic close event straight to the window. A QCloseEvent starts out accepted, so
    // false means the window's handler ignored it because a closing rule refused. The window is
    // not destroyed here; its unique_ptr does that at the end of its scope.
    bool Close(app::TfrmMain& window) {
        QCloseEvent event;
        QCoreApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    testsupport::TempProgramFolder folder;
    ui::testing::TFakeMessageBox messages;
    ui::testing::TFakeProgressDialog progress;
    ui::testing::TFakeFileDialogs files;
    ui::testing::TFakeModalRunner modal;
    ui::testing::TFakeSheetEditor sheets;
    // Stays nullptr until the window calls the factory. It then points into an object the window
    // owns, so it is valid only while that window lives.
    guitest::TFakeService* service = nullptr;
};

// With a key that cannot open the database and that came from a file, Initialize() fails. Its
// message quotes both the database path and the key file path.
TEST_F(MainWindow, AKeyThatDoesNotOpenTheDatabaseIsNamedWithWhereItCameFrom) {
    const std::string keyFile = folder.Folder() + "wrong.key";
    auto window = Start({}, {"not-the-test-key", false, keyFile});
    EXPECT_FALSE(window->Initialize());
    EXPECT_EQ(messages.LastText(), "数据库密钥不对（或文件已损坏）：\"" + folder.Paths().DatabasePath() +
                                       "\" 无法用密钥文件 \"" + keyFile + "\"打开。");
}

// Started with "-author", the first show puts the settings console on top of the embedded stack.
// The database then holds the request lock name, exactly one message has been shown, and
// ac_MarkByHand is visible.
TEST_F(MainWindow, FirstShowingOpensTheConsoleWithItsCaption) {
    auto window = Start({"-author"});
    ASSERT_TRUE(window->Initialize());
    window->show();
    EXPECT_EQ(window->windowTitle().toStdString(), "墨禾问卷在线 v1.2 - 服务器管理");
    EXPECT_EQ(Find<QStackedWidget>(window.get(), "pnlEmbedded")->currentWidget(),
              Find<console::TfrmSettings>(window.get(), "frmSettings"));
    EXPECT_FALSE(window->State().listsStale);
    EXPECT_EQ(window->DatabaseHost()->Db().Connection().LockName(), core::RequestLockName);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"墨禾问卷在线由墨禾软件设计与开发。"});
    EXPECT_TRUE(Find<QAction>(window.get(), "ac_MarkByHand")->isVisible());
}

// Starting the service through the console marks it running and activates the tray icon. A close
// is then refused with a message and no Config.ini appears, so settings are written only on an
// accepted close.
TEST_F(MainWindow, ClosingIsRefusedWhileTheServiceRuns) {
    auto window = Start();
    ASSERT_TRUE(window->Initialize());
    window->show();
    Find<console::TfrmSettings>(window.get(), "frmSettings")->ac_ServiceExecute();
    ASSERT_TRUE(window->State().serviceRunning);
    EXPECT_TRUE(Find<ui::TTrayIcon>(window.get(), "trayIcon")->Active());

    EXPECT_FALSE(Close(*window));
    EXPECT_EQ(messages.LastText(), "请先停止问卷服务器");
    EXPECT_FALSE(folder.Exists("Config.ini"));

    // Toggles again only once btnService is enabled; if that never happens, the ASSERT ends the
    // test. Stopping the service deactivates the tray icon, and the close is then accepted.
    ASSERT_TRUE(guitest::WaitUntil([&] {
        return Find<QToolButton>(Find<console::TfrmSettings>(window.get(), "frmSettings"), "btnService")
            ->isEnabled();
    }));
    Find<console::TfrmSettings>(window.get(), "frmSettings")->ac_ServiceExecute();
    EXPECT_FALSE(Find<ui::TTrayIcon>(window.get(), "trayIcon")->Active());
    EXPECT_TRUE(Close(*window));
}

// Stored settings appear in the IP and port boxes. In the first round the port box is emptied, and
// closing keeps the stored 8081 rather than overwriting it. In the second round, address index 0,
// port 9090 and registration are all written, while the template name, which the window never
// touched, survives as "Default".
TEST_F(MainWindow, ClosingWritesTheSettingsAndKeepsAValueWhoseBoxIsEmpty) {
    core::ConfigStore store(folder.Paths().ConfigPath());
    store.Write({"10.0.0.2", 8081, "Default", false, "", "", ""});
    {
        auto window = Start();
        ASSERT_TRUE(window->Initialize());
        EXPECT_EQ(Find<QComboBox>(Find<console::TfrmSettings>(window.get(), "frmSettings"), "selIP")
                      ->currentText()
                      .toStdString(),
                  "10.0.0.2");
        EXPECT_EQ(Find<QLineEdit>(Find<console::TfrmSettings>(window.get(), "frmSettings"), "txtPort")
                      ->text()
                      .toStdString(),
                  "8081");
        Find<QLineEdit>(Find<console::TfrmSettings>(window.get(), "frmSettings"), "txtPort")->setText("");
        EXPECT_TRUE(Close(*window));
    }
    // Read after the first window was destroyed at the end of its block.
    EXPECT_EQ(store.Read().port, 8081);
    EXPECT_EQ(store.Read().ip, "10.0.0.2");
    {
        auto window = Start();
        ASSERT_TRUE(window->Initialize());
        Find<QComboBox>(Find<console::TfrmSettings>(window.get(), "frmSettings"), "selIP")
            ->setCurrentIndex(0);
        Find<QLineEdit>(Find<console::TfrmSettings>(window.get(), "frmSettings"), "txtPort")->setText("9090");
        Find<QCheckBox>(Find<console::TfrmSettings>(window.get(), "frmSettings"), "chkRegistration")
            ->setChecked(true);
        EXPECT_TRUE(Close(*window));
    }
    const core::ServiceConfig written = store.Read();
    EXPECT_EQ(written.ip, "192.168.1.5");
    EXPECT_EQ(written.port, 9090);
    EXPECT_EQ(written.templateName, "Default");
    EXPECT_TRUE(written.allowRegistration);
}

// 99999 lies outside 1..65535. The close is still accepted, but the range message is shown and the
// stored port stays 8081, so a bad port blocks saving that value, not closing.
TEST_F(MainWindow, ClosingRefusesAPortOutsideTheRangeAndKeepsTheStoredOne) {
    core::ConfigStore store(folder.Paths().ConfigPath());
    store.Write({"10.0.0.2", 8081, "Default", false, "", "", ""});
    auto window = Start();
    ASSERT_TRUE(window->Initialize());
    Find<QLineEdit>(Find<console::TfrmSettings>(window.get(), "frmSettings"), "txtPort")->setText("99999");
    EXPECT_TRUE(Close(*window));
    EXPECT_EQ(messages.LastText(), "端口必须是 1 到 65535 之间的数字。");
    EXPECT_EQ(store.Read().port, 8081);
}

// When the fake service fails to start, the window enters its ending state. The close is then
// accepted, and nothing is written even though the port box was changed to 9999.
TEST_F(MainWindow, AFailedStartEndsWithoutSavingTheSettings) {
    auto window = Start();
    ASSERT_TRUE(window->Initialize());
    // Initialize() has called the factory by this point, so `service` is set.
    service->startSucceeds = false;
    Find<QLineEdit>(Find<console::TfrmSettings>(window.get(), "frmSettings"), "txtPort")->setText("9999");
    Find<console::TfrmSettings>(window.get(), "frmSettings")->ac_ServiceExecute();
    EXPECT_TRUE(window->Ending());
    EXPECT_TRUE(Close(*window));
    EXPECT_FALSE(folder.Exists("Config.ini"));
}

// First case: the database file is removed, Initialize() reports that it does not exist, and no
// empty file may be left at that path. Second case: a file readable with the test key whose
// DBVersion row names another program is rejected as an invalid database file.
TEST_F(MainWindow, StartUpEndsOnAMissingOrForeignDatabase) {
    std::filesystem::remove(folder.Paths().DatabasePath());
    {
        auto window = Start();
        EXPECT_FALSE(window->Initialize());
        EXPECT_EQ(messages.LastText(), "数据库 \"" + folder.Paths().DatabasePath() + "\" 不存在。");
        EXPECT_FALSE(std::filesystem::exists(folder.Paths().DatabasePath()))
            << "no empty file is left behind";
    }
    {
        // Scoped so this connection is closed before the window opens the same file.
        core::TSqliteConnection other(folder.Paths().DatabasePath(), 1000, testsupport::TestKey);
        other.Execute(
            "CREATE TABLE DBVersion (Name TEXT, MainVersion INTEGER, SubVersion INTEGER, UpdateDate TEXT)");
        other.Execute("INSERT INTO DBVersion VALUES ('Another', 1, 1, '2013-01-01 00:00:00')");
    }
    auto window = Start();
    EXPECT_FALSE(window->Initialize());
    EXPECT_EQ(messages.LastText(), "数据库文件 \"" + folder.Paths().DatabasePath() + "\" 非法。");
}

// An entry with only a caption and no factory throws logic_error instead of registering an entry
// that could show nothing.
TEST_F(MainWindow, AnEntryWithoutAWindowToShowIsAProgrammingError) {
    auto window = Start();
    ASSERT_TRUE(window->Initialize());
    EXPECT_THROW(window->AddEmbeddedWindow(window->AdminGroup(), {.caption = QStringLiteral("空")}),
                 std::logic_error);
}

// Records when the main window closes and reopens it, and whether the database was open then.
class FakeDataWindow : public QWidget, public ui::IDataWindow {
public:
    // Holds a reference to the window's database host, which must outlive this widget. The widget
    // is parented to the panel, so Qt deletes it with the panel.
    FakeDataWindow(QWidget* parent, core::TDatabaseHost& database) : QWidget(parent), m_database(database) {}
    // Each call appends one event that also records whether the host's database was open at that
    // moment. This lets a test check both the order of calls and their timing against the file
    // change.
    void CloseData() override { events.push_back(m_database.IsOpen() ? "close, database open" : "close"); }
    void OpenData() override { events.push_back(m_database.IsOpen() ? "open, database open" : "open"); }
    // Events in the order the main window issued them.
    std::vector<std::string> events;

private:
    core::TDatabaseHost& m_database;
};

// Registering an entry builds its window at once through the factory and keeps it in pnlEmbedded's
// stack. Clearing data calls CloseData while the old database is still open and OpenData once the
// new one is open, exactly once each. Triggering the entry afterwards makes its window current and
// appends its caption to the title.
TEST_F(MainWindow, MaintenanceClosesEveryDataWindowBeforeTheFileMovesAndReopensItAfter) {
    auto window = Start();
    ASSERT_TRUE(window->Initialize());
    FakeDataWindow* data = nullptr;
    QAction* entry = window->AddEmbeddedWindow(
        window->AdminGroup(), {.caption = QStringLiteral("用户资料"), .factory = [&](QWidget* panel) {
                                   data = new FakeDataWindow(panel, *window->DatabaseHost());
                                   return data;
                               }});
    ASSERT_NE(data, nullptr) << "made when registered";
    EXPECT_GE(Find<QStackedWidget>(window.get(), "pnlEmbedded")->indexOf(data), 0)
        << "kept in the panel's stack, hidden until shown";
    // Answers the confirmation with yes so ac_ClearData goes ahead. The ASSERT on the completion
    // message stops the test if it did not.
    messages.AnswerNext(true);
    Find<QAction>(Find<console::TfrmSettings>(window.get(), "frmSettings"), "ac_ClearData")->trigger();
    ASSERT_EQ(messages.LastText(), "测验数据库清空完成。");
    EXPECT_EQ(data->events, (std::vector<std::string>{"close, database open", "open, database open"}));

    entry->trigger();
    EXPECT_EQ(Find<QStackedWidget>(window.get(), "pnlEmbedded")->currentWidget(), data);
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - 用户资料")));
}

// For each admin table definition, the action named "ac_" plus the table must be visible and carry
// the definition's title. Triggering it shows a window and appends " - " plus that title to the
// caption. Category shows its tree, already holding two top-level items. Every other definition
// shows a TfrmDBAdmin bound to the data module's open data set, with nav_Insert present exactly
// when the definition is editable.
TEST_F(MainWindow, EveryAdministrationEntryShowsItsWindowOverItsDataSet) {
    auto window = Start();
    ASSERT_TRUE(window->Initialize());
    app::TAdminWindows& entries = *window->AdminWindows();
    struct TEntry {
        QAction* action;
        std::string caption;
        std::optional<core::admin::TDataSet> dataSet;  // none: the category tree
        bool readOnly;
    };
    // Every data set's window, named after its table: a browser, or for the categories their tree.
    std::vector<TEntry> table;
    // For example, table "User" yields "ac_User". The Category data set is stored as nullopt,
    // which routes it to the tree branch below.
    for (const core::admin::TTableDefinition& definition : core::admin::Definitions()) {
        const bool tree = definition.dataSet == core::admin::TDataSet::Category;
        table.push_back({Find<QAction>(window.get(), ("ac_" + definition.table).c_str()), definition.title,
                         tree ? std::nullopt : std::optional(definition.dataSet), !definition.editable});
    }
    for (const TEntry& entry : table) {
        SCOPED_TRACE(entry.caption);
        ASSERT_NE(entry.action, nullptr);
        EXPECT_TRUE(entry.action->isVisible());
        EXPECT_EQ(entry.action->text(), QString::fromStdString(entry.caption));
        entry.action->trigger();
        QWidget* shown = Find<QStackedWidget>(window.get(), "pnlEmbedded")->currentWidget();
        EXPECT_TRUE(
            window->windowTitle().endsWith(QStringLiteral(" - ") + QString::fromStdString(entry.caption)));
        if (!entry.dataSet) {
            auto* category = qobject_cast<admin::TfrmDBCategory*>(shown);
            ASSERT_NE(category, nullptr);
            EXPECT_EQ(Find<QTreeWidget>(category, "tvCategory")->topLevelItemCount(), 2)
                << "built before it is shown";
            continue;
        }
        auto* grid = qobject_cast<admin::TfrmDBAdmin*>(shown);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->DataSet(), &entries.DataModule().DataSet(*entry.dataSet));
        EXPECT_TRUE(grid->DataSet()->IsOpen());
        // True on both sides means read-only with no insert action; false on both sides means
        // editable with one.
        EXPECT_EQ(grid->findChild<QAction*>("nav_Insert") == nullptr, entry.readOnly);
    }
    // The browsers disable the main window around a search and enable it again.
    Find<QAction>(window.get(), "ac_User")->trigger();
    auto* users = qobject_cast<admin::TfrmDBBrowser*>(
        Find<QStackedWidget>(window.get(), "pnlEmbedded")->currentWidget());
    std::vector<bool> enabledDuring;
    // modelReset fires while the search runs. Recording isEnabled() at that moment shows the
    // window was disabled then, and that exactly one reset happened. After trigger returns, the
    // window must be enabled again.
    QObject::connect(users->DataSet(), &QAbstractItemModel::modelReset,
                     [&] { enabledDuring.push_back(window->isEnabled()); });
    ui::testing::Find<QAction>(users, "ac_Find")->trigger();
    EXPECT_EQ(enabledDuring, std::vector<bool>{false});
    EXPECT_TRUE(window->isEnabled());
}

// At the default 1024x740 with the admin group expanded, that group has one button per definition.
// Every visible button in both groups is at least its size hint, fits wholly inside the viewport
// once scrolled to, and has a picture unlike every earlier one.
TEST_F(MainWindow, NavigationEntriesKeepReadableCaptionsAndDistinctPicturesAtTheDefaultSize) {
    auto window = Start();
    ASSERT_TRUE(window->Initialize());
    window->show();
    ASSERT_EQ(window->size(), QSize(1024, 740));
    ui::TNavigationBar& bar = *Find<ui::TNavigationBar>(window.get(), "barNavigation");
    bar.SetExpanded(window->AdminGroup(), true);
    // Lets the layout settle after expanding, before any size is read.
    QCoreApplication::processEvents();
    // One entry for every data set (the categories' is their tree).
    ASSERT_EQ(bar.Entries(window->AdminGroup()).size(), core::admin::Definitions().size());
    std::vector<std::pair<QString, QImage>> pictures;
    for (int group : {window->SystemGroup(), window->AdminGroup()}) {
        for (QToolButton* button : bar.Entries(group)) {
            if (!button->isVisible()) {
                continue;
            }
            SCOPED_TRACE(button->text().toStdString());
            // Never squeezed below what its caption and picture need.
            EXPECT_GE(button->width(), button->sizeHint().width());
            EXPECT_GE(button->height(), button->sizeHint().height());
            // Reachable: scrolled to, it lies wholly inside the bar.
            bar.ensureWidgetVisible(button, 0, 0);
            // The button's top-left in viewport coordinates, together with its size, gives the
            // rectangle that must fit inside the viewport.
            const QRect shown(button->mapTo(bar.viewport(), QPoint()), button->size());
            EXPECT_TRUE(bar.viewport()->rect().contains(shown));
            // The icon is rendered at the button's icon size and compared pixel by pixel against
            // each earlier button's picture.
            const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
            for (const auto& [other, otherPicture] : pictures) {
                EXPECT_NE(picture, otherPicture) << "same picture as " << other.toStdString();
            }
            pictures.emplace_back(button->text(), picture);
        }
    }
}

// The window is widened to 1390x740. After each entry is triggered and events are processed, the
// size must still be exactly that, so no embedded window can force the main window to grow.
TEST_F(MainWindow, OpeningAWindowNeverGrowsTheMainWindow) {
    auto window = Start();
    ASSERT_TRUE(window->Initialize());
    window->show();
    window->resize(1390, 740);
    // Both groups open, as an administrator leaves them.
    Find<ui::TNavigationBar>(window.get(), "barNavigation")->SetExpanded(window->AdminGroup(), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(1390, 740));
    for (QAction* entry :
         {Find<QAction>(window.get(), "ac_DBVersion"), Find<QAction>(window.get(), "ac_Category"),
          Find<QAction>(window.get(), "ac_Attachment"), Find<QAction>(window.get(), "ac_User"),
          Find<QAction>(window.get(), "ac_JoinUser"), Find<QAction>(window.get(), "ac_UserEvaluation"),
          Find<QAction>(window.get(), "ac_Question"), Find<QAction>(window.get(), "ac_Questionnaire"),
          Find<QAction>(window.get(), "ac_Topic"), Find<QAction>(window.get(), "ac_Stats")}) {
        SCOPED_TRACE(entry->text().toStdString());
        entry->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(window->size(), QSize(1390, 740));
    }
}

// A row is added through the host's connection, and Refresh makes the model count it. Clearing
// data resets the model twice: first closed while the database is open, then open on the new file.
// The refreshed count drops by exactly the inserted row. Posting "dave" and counting through the
// host's connection then proves the data set writes to the new database.
TEST_F(MainWindow, MaintenanceClosesTheDataSetsAndReopensThemOnTheNewFile) {
    auto window = Start();
    ASSERT_TRUE(window->Initialize());
    window->DatabaseHost()->Db().Connection().Execute(
        "INSERT INTO User (Username, CreateDate) VALUES ('alice', '2020-01-01 00:00:00')");
    admin::TDataSetModel& users = window->AdminWindows()->DataModule().DataSet(core::admin::TDataSet::User);
    users.Refresh();
    const int before = users.rowCount();
    std::vector<std::string> resets;
    QObject::connect(&users, &QAbstractItemModel::modelReset, [&] {
        resets.push_back(std::string(users.IsOpen() ? "open" : "closed") +
                         (window->DatabaseHost()->IsOpen() ? ", database open" : ""));
    });
    messages.AnswerNext(true);
    Find<QAction>(Find<console::TfrmSettings>(window.get(), "frmSettings"), "ac_ClearData")->trigger();
    ASSERT_EQ(messages.LastText(), "测验数据库清空完成。");
    EXPECT_EQ(resets, (std::vector<std::string>{"closed, database open", "open, database open"}));
    EXPECT_EQ(users.rowCount(), before - 1) << "alice went with the old file";
    // The reopened data set stores into the new database object.
    const int row = users.InsertRow();
    users.setData(users.index(row, users.FieldIndex("Username")), QStringLiteral("dave"), Qt::EditRole);
    ASSERT_TRUE(users.Post(row));
    EXPECT_EQ(window->DatabaseHost()->Db().Connection().GetTableInt(
                  "SELECT COUNT(*) FROM User WHERE Username = 'dave'"),
              1);
}

// An English (US) locale maps to zh_CN and Chinese (Taiwan) to zh_TW. Installing for Chinese
// (China) makes Qt's own "Cancel" come back translated.
TEST(QtTranslations, ChineseByDefaultAndTheDialogsSpeakIt) {
    EXPECT_EQ(ui::TranslationLocale(QLocale(QLocale::English, QLocale::UnitedStates)).name(), "zh_CN");
    EXPECT_EQ(ui::TranslationLocale(QLocale(QLocale::Chinese, QLocale::Taiwan)).name(), "zh_TW");
    ASSERT_TRUE(
        ui::InstallQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Chinese, QLocale::China)));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// Uses the non-native dialog so its QFileSystemModel can be inspected. Column 1 holds the size,
// column 2 the type and column 3 the date. The date must match the Chinese short format of the
// folder's modification time, and a 93-byte file's size must read with the Chinese byte unit.
TEST(QtTranslations, FileDialogNamesFoldersAndDatesInChinese) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    ASSERT_TRUE(ui::InstallQtTranslations(*QCoreApplication::instance(), chinese));
    testsupport::TempProgramFolder folder;
    const QString path = QString::fromStdString(folder.Folder()) + QStringLiteral("报表");
    ASSERT_TRUE(QDir().mkpath(path));
    QFileDialog dialog(nullptr, QStringLiteral("打开表格"), QString::fromStdString(folder.Folder()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // Column 0 of the folder's row. The lambda reads other columns of the same row under the same
    // parent.
    const QModelIndex name = model->index(path);
    const auto column = [&](int which) {
        return model->index(name.row(), which, name.parent()).data().toString();
    };
    // The model fills these columns in the background, so the test polls, processing events, for
    // up to 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !column(3).isEmpty(); }, 5000));
    EXPECT_EQ(column(2), QStringLiteral("文件夹"));
    const QString date = column(3);
    EXPECT_EQ(date, chinese.toString(QFileInfo(path).lastModified(), QLocale::ShortFormat))
        << date.toStdString();
    // A file's size in Chinese units.
    const QString file = QString::fromStdString(folder.Folder()) + QStringLiteral("a.csv");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The file is closed at the end of the block, so its 93-byte size is final before the
        // model looks at it.
        out.write(QByteArray(93, 'x'));
    }
    const QModelIndex fileName = model->index(file);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !model->index(fileName.row(), 1, fileName.parent()).data().toString().isEmpty(); },
        5000));
    EXPECT_EQ(model->index(fileName.row(), 1, fileName.parent()).data().toString(),
              QStringLiteral("93 字节"));
}

// With 768 as the first argument, the window sits at the origin. With 1080, it is centred:
// (1920-1024)/2=448 and (1040-740)/2=150. With 769 on a 1025x741 area, centring gives 1/2 and 1/2,
// which integer division turns into 0 and 0, so the result is again the origin.
TEST(MainWindowGeometry, CentresOnlyOnADesktopHigherThan768) {
    EXPECT_EQ(app::TfrmMain::InitialGeometry(768, QRect(0, 0, 1366, 738)), QRect(0, 0, 1024, 740));
    EXPECT_EQ(app::TfrmMain::InitialGeometry(1080, QRect(0, 0, 1920, 1040)), QRect(448, 150, 1024, 740));
    EXPECT_EQ(app::TfrmMain::InitialGeometry(769, QRect(0, 0, 1025, 741)), QRect(0, 0, 1024, 740));
}

// "--home" and its value are removed, and the value gains a trailing slash ("/tmp/q" becomes
// "/tmp/q/"). The remaining arguments keep their order, and "--home" with no value throws
// invalid_argument.
TEST(DesktopArguments, HomeIsTakenOutAndTheRestKeptInOrder) {
    const auto parsed = app::ParseDesktopArguments({"--home", "/tmp/q", "-mail", "x"});
    EXPECT_EQ(parsed.home, "/tmp/q/");
    EXPECT_EQ(parsed.rest, (std::vector<std::string>{"-mail", "x"}));
    EXPECT_THROW(app::ParseDesktopArguments({"--home"}), std::invalid_argument);
}

// While the first copy holds the folder, a second copy on another thread cannot acquire within
// 3000 ms. It reports that it handed over, and the first copy emits ActivationRequested exactly
// once. A copy for a different program folder acquires independently.
TEST(SingleInstance, ASecondCopyHandsOverToTheFirst) {
    testsupport::TempProgramFolder folder;
    ui::TSingleInstance first(folder.Folder(), folder.Paths().LockFilePath());
    ASSERT_TRUE(first.Acquire());
    int activations = 0;
    QObject::connect(&first, &ui::TSingleInstance::ActivationRequested, [&] { ++activations; });

    // Atomic because the main thread polls it while the second thread writes it. The other two
    // flags are read only after join, which orders them.
    std::atomic<bool> done = false;
    bool secondAcquired = true;
    bool handedOver = false;
    std::thread second([&] {
        // Another spelling of the same folder meets the same copy.
        ui::TSingleInstance other(folder.Folder() + "./", folder.Paths().LockFilePath());
        secondAcquired = other.Acquire(3000);
        handedOver = other.HandedOver();
        done = true;
    });
    // The 5000 ms bound is longer than the second copy's 3000 ms acquire timeout, so the thread
    // has finished by the time join runs.
    guitest::WaitUntil([&] { return done.load(); }, 5000);
    second.join();
    EXPECT_FALSE(secondAcquired);
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(activations, 1);

    testsupport::TempProgramFolder elsewhere;
    ui::TSingleInstance unrelated(elsewhere.Folder(), elsewhere.Paths().LockFilePath());
    EXPECT_TRUE(unrelated.Acquire()) << "another program folder runs its own copy";
}

// A window that was shown and then minimised must be neither minimised nor hidden after
// BringToFront().
TEST_F(MainWindow, BringToFrontRestoresAMinimisedWindow) {
    auto window = Start();
    ASSERT_TRUE(window->Initialize());
    window->show();
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    window->BringToFront();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

}  // namespace

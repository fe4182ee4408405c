// questionnaire: the administrator's desktop program.

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <iostream>

#include "app/desktop/DesktopArguments.h"
#include "app/desktop/FrmMain.h"
#include "app/desktop/StartRefusal.h"
#include "core/DatabaseKey.h"
#include "core/ProgramVersion.h"
#include "ui/QtFileDialogs.h"
#include "ui/QtMessageBox.h"
#include "ui/QtModalRunner.h"
#include "ui/QtProgressDialog.h"
#include "ui/QtSheetEditor.h"
#include "ui/QtTranslations.h"
#include "ui/SingleInstance.h"

int main(int argc, char** argv) {
    app::TDesktopArguments arguments;
    try {
        // argv[0] is dropped. A bad argument prints the error and the usage on standard error and
        // exits with status 2.
        arguments = app::ParseDesktopArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "questionnaire: " << error.what() << "\n\n" << app::DesktopUsage();
        return 2;
    }
    // Answered before Qt starts, so they work without a display.
    if (arguments.help) {
        std::cout << app::DesktopUsage();
        return 0;
    }
    if (arguments.version) {
        std::cout << "questionnaire " << core::ProgramVersion() << "\n";
        return 0;
    }
    ui::PreferChineseDates();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("questionnaire"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(app::ProductName));
    // Missing translations only print a warning, and the program goes on without them.
    if (!ui::InstallQtTranslations(application, ui::TranslationLocale(QLocale::system()))) {
        std::cerr
            << "questionnaire: Qt's translations were not found (Debian package qt6-translations-l10n)\n";
    }
    // The main window decides when the program ends (closing is refused while the service runs).
    QApplication::setQuitOnLastWindowClosed(true);

    // The folder is checked first, so a refusal happens before the instance lock or the key file
    // is touched.
    const core::ProgramPaths paths(arguments.home);
    ui::TQtMessageBox messages;
    if (const auto refusal = app::FolderRefusal(paths)) {
        return app::Refuse(*refusal, paths, messages, std::cerr);
    }
    // Before any window: a second copy only hands the focus to the first.
    ui::TSingleInstance instance(paths.ProgramFolder(), paths.LockFilePath());
    if (!instance.Acquire()) {
        // A failed Acquire means one of two things. Either a running copy took the hand-over, and
        // this one ends with 0, or the lock holder did not answer, and FolderInUse reports that
        // with status 3.
        return instance.HandedOver() ? 0 : app::Refuse(app::FolderInUse(paths), paths, messages, std::cerr);
    }

    core::TDatabaseKeyChoice key;
    try {
        // A key file that cannot be used throws runtime_error, which becomes a refusal with exit
        // status 1.
        key = core::ChooseDatabaseKey(core::ConfiguredKeyFile(paths));
    } catch (const std::runtime_error& error) {
        return app::Refuse(app::KeyRefusal(error.what()), paths, messages, std::cerr);
    }
    ui::TQtProgressDialog progress;
    ui::TQtFileDialogs files;
    ui::TQtModalRunner modal;
    ui::TQtSheetEditor sheets(files, messages, modal);
    // The two empty braces leave makeService and addresses empty, so the window uses the page
    // engine with the HTTP server and the machine's IPv4 addresses.
    app::TMainOptions options{paths, key.key, arguments.rest, {messages, progress, files, modal, sheets}, {},
                              {},    key};
    app::TfrmMain window(std::move(options));
    // The dialogs get the window as their parent only once it exists; the refusals above showed
    // their boxes without a parent.
    messages.SetParent(&window);
    progress.SetParent(&window);
    files.SetParent(&window);
    sheets.SetParent(&window);
    // A failed Initialize ends the program with status 1 before the window is ever shown.
    if (!window.Initialize()) {
        return 1;
    }
    // When a later copy hands over, its activation request brings this window forward.
    QObject::connect(&instance, &ui::TSingleInstance::ActivationRequested, &window,
                     &app::TfrmMain::BringToFront);
    window.show();
    if (!arguments.screenshot.empty()) {
        // For checking the look on a display without a person in front of it.
        QTimer::singleShot(1500, &window, [&window, file = QString::fromStdString(arguments.screenshot)] {
            const bool saved = window.grab().save(file, "PNG");
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return application.exec();
}

// questionnaire: the administrator's desktop program.

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <iostream>

#include "app/desktop/DesktopArguments.h"
#include "app/desktop/FrmMain.h"
#include "core/DatabaseKey.h"
#include "core/LogFile.h"
#include "core/ProgramFolderCheck.h"
#include "core/ProgramVersion.h"
#include "ui/QtFileDialogs.h"
#include "ui/QtMessageBox.h"
#include "ui/QtModalRunner.h"
#include "ui/QtProgressDialog.h"
#include "ui/QtSheetEditor.h"
#include "ui/QtTranslations.h"
#include "ui/SingleInstance.h"

namespace {

// Every refusal to start is said three ways: in a message box for the person at the screen, on
// standard error for a terminal or a script, and in the folder's log when there is one to write to.
int RefuseToStart(ui::TQtMessageBox& messages, const core::ProgramPaths* logFolder,
                  const std::string& english, const std::string& chinese, int status) {
    std::cerr << "questionnaire: " << english << std::endl;
    if (logFolder != nullptr) {
        core::TLogFile(logFolder->LogFolder()).Log(english);
    }
    messages.Tell(core::MessageKind::Error, chinese);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    app::TDesktopArguments arguments;
    try {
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
    if (!ui::InstallQtTranslations(application, ui::TranslationLocale(QLocale::system()))) {
        std::cerr
            << "questionnaire: Qt's translations were not found (Debian package qt6-translations-l10n)\n";
    }
    // The main window decides when the program ends (closing is refused while the service runs).
    QApplication::setQuitOnLastWindowClosed(true);

    const core::ProgramPaths paths(arguments.home);
    ui::TQtMessageBox messages;
    if (const core::FolderProblem problem = core::CheckProgramFolder(paths);
        problem != core::FolderProblem::None) {
        // A missing folder gets no log: writing one would create the folder.
        return RefuseToStart(messages, problem == core::FolderProblem::Missing ? nullptr : &paths,
                             core::FolderProblemText(problem, paths),
                             core::FolderProblemTextZh(problem, paths), 2);
    }
    // Before any window: a second copy only hands the focus to the first.
    ui::TSingleInstance instance(paths.ProgramFolder(), paths.LockFilePath());
    if (!instance.Acquire()) {
        if (instance.HandedOver()) {
            return 0;
        }
        // The lock is held by a program without the hand-over channel: the service.
        return RefuseToStart(messages, &paths,
                             "another questionnaire program (the service) runs on " + paths.ProgramFolder() +
                                 "; stop it to administer the folder here",
                             "另一个问卷程序（问卷服务）正在使用程序文件夹 " + paths.ProgramFolder() +
                                 "，请先停止它再用本程序管理该文件夹。",
                             3);
    }

    core::TDatabaseKeyChoice key;
    try {
        key = core::ChooseDatabaseKey(core::ConfiguredKeyFile(paths));
    } catch (const std::runtime_error& error) {
        return RefuseToStart(messages, &paths, error.what(), error.what(), 1);
    }
    ui::TQtProgressDialog progress;
    ui::TQtFileDialogs files;
    ui::TQtModalRunner modal;
    ui::TQtSheetEditor sheets(files, messages, modal);
    app::TMainOptions options{paths, key.key, arguments.rest, {messages, progress, files, modal, sheets}, {},
                              {},    key};
    app::TfrmMain window(std::move(options));
    messages.SetParent(&window);
    progress.SetParent(&window);
    files.SetParent(&window);
    sheets.SetParent(&window);
    if (!window.Initialize()) {
        return 1;
    }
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

// questionnaire: the administrator's desktop program.

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <iostream>

#include "app/desktop/DesktopArguments.h"
#include "app/desktop/FrmMain.h"
#include "core/DatabaseKey.h"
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
        arguments = app::ParseDesktopArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "questionnaire: " << error.what()
                  << "\nUsage: questionnaire [--home DIR] [--screenshot FILE] [-author|-mail]\n";
        return 2;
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
    // Before any window: a second copy only hands the focus to the first.
    ui::TSingleInstance instance(paths.ProgramFolder(), paths.LockFilePath());
    if (!instance.Acquire()) {
        return instance.HandedOver() ? 0 : 3;
    }

    ui::TQtMessageBox messages;
    core::TDatabaseKeyChoice key;
    try {
        key = core::ChooseDatabaseKey(core::ConfiguredKeyFile(paths));
    } catch (const std::runtime_error& error) {
        std::cerr << "questionnaire: " << error.what() << "\n";
        messages.Tell(core::MessageKind::Error, error.what());
        return 1;
    }
    ui::TQtProgressDialog progress;
    ui::TQtFileDialogs files;
    ui::TQtModalRunner modal;
    ui::TQtSheetEditor sheets(files, messages, modal);
    app::TMainOptions options{paths, key.key, arguments.rest, {messages, progress, files, modal, sheets},
                              {},    {},      key.builtIn};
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

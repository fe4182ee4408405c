// questionnaire-server: the web service of a program folder, without any window.

#include <csignal>
#include <filesystem>
#include <iostream>

#include "app/server/AddressQr.h"
#include "app/server/BackupCommand.h"
#include "app/server/ChangeKeyCommand.h"
#include "app/server/CommandExitCode.h"
#include "app/server/CommandGuard.h"
#include "app/server/ConsolePrompt.h"
#include "app/server/FolderAccess.h"
#include "app/server/ImportUsersCommand.h"
#include "app/server/MarkingCommand.h"
#include "app/server/PublishCommand.h"
#include "app/server/QuestionnaireFileCommand.h"
#include "app/server/ReportCommand.h"
#include "app/server/ServerKey.h"
#include "app/server/ServerOptions.h"
#include "app/server/SystemdService.h"
#include "core/AddressText.h"
#include "core/ConfigStore.h"
#include "core/DatabaseKey.h"
#include "core/DatabaseSchema.h"
#include "core/DemoQuestionnaire.h"
#include "core/InstanceLock.h"
#include "core/LogFile.h"
#include "core/ProgramFolderCheck.h"
#include "core/ProgramPaths.h"
#include "core/ProgramVersion.h"
#include "core/ServiceAddress.h"
#include "web/WebService.h"

namespace {

// Names the shared command exit codes as the service sees them: a refused outcome is its Failure,
// bad input its BadUsage, and a folder in use AlreadyRunning.
enum ExitCode {
    Success = app::command_exit::Success,
    Failure = app::command_exit::Refused,
    BadUsage = app::command_exit::BadInput,
    AlreadyRunning = app::command_exit::InUse
};

// Refuses an existing file, so a database is never overwritten, and returns BadUsage in that case.
// A failure inside CreateDatabase returns Failure instead.
int CreateFreshDatabase(const core::DatabaseLocation& location, app::ConsolePrompt& prompt,
                        core::TLogFile& log) {
    if (std::filesystem::exists(location.path)) {
        std::cerr << "A database already exists at " << location.path << "; nothing was changed."
                  << std::endl;
        return BadUsage;
    }
    if (!core::CreateDatabase(location, prompt, log)) {
        return Failure;
    }
    std::cout << "Created " << location.path << std::endl;
    return Success;
}

// The address to listen on: the command line, else Config.ini; an empty address means all of the
// machine's IPv4 addresses.
core::ServiceConfig ServiceAddress(const app::ServerOptions& options, const core::ProgramPaths& paths) {
    // Config.ini gives the starting values. Each of --ip, --port, --tls-cert and --tls-key that
    // appears on the command line replaces one field, and every other field stays as read.
    core::ServiceConfig config = core::ConfigStore(paths.ConfigPath()).Read();
    if (options.ip) {
        config.ip = *options.ip;
    }
    if (options.port) {
        config.port = *options.port;
    }
    if (options.tlsCertificate) {
        config.tlsCertificate = *options.tlsCertificate;
    }
    if (options.tlsKey) {
        config.tlsKey = *options.tlsKey;
    }
    return config;
}

// SIGINT, SIGTERM and SIGHUP are blocked before any server thread exists, so every thread inherits
// the mask and the main thread alone receives them through sigwait.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // The mask is set on the calling thread before any other thread starts, and new threads copy
    // it. No thread then takes these signals asynchronously, which leaves them queued for the
    // sigwait loop in RunService.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// The start-up line: the address actually listened on ("::" is every address of both families).
std::string ServingLine(web::TWebService& service) {
    // The address and port are read back from the running server after Start, so the line shows
    // what the socket actually took rather than what was asked for.
    const std::string bound = service.Server().BoundAddress();
    std::string line = std::string("Serving ") + (service.Server().Https() ? "https" : "http") + "://" +
                       core::HostPortText(bound, service.BoundPort()) + "/";
    // The two wildcard forms get a note, because the address alone would not tell a reader which
    // addresses are served.
    if (bound == "::") {
        line += " (every IPv6 and IPv4 address)";
    } else if (bound == "0.0.0.0") {
        line += " (every IPv4 address)";
    }
    return line;
}

// SIGHUP: Config.ini again (the command line still overrides it) for what changes without a new
// process; the address, the port and the key stay those of the start. False when the service no
// longer serves.
bool ReloadService(web::TWebService& service, const app::ServerOptions& options,
                   const core::ProgramPaths& paths, core::TLogFile& log) {
    // systemd is told that a reload has begun before anything is re-read. NotifyReady is sent
    // again only if the service still runs afterwards.
    app::NotifyReloading();
    const core::ServiceConfig config = ServiceAddress(options, paths);
    // A registration choice given on the command line still wins over the re-read Config.ini. The
    // TLS files and priorities come from the merged configuration.
    if (service.Reload(options.allowRegistration.value_or(config.allowRegistration), config.tlsCertificate,
                       config.tlsKey, config.tlsPriorities)) {
        std::cout << "Reloaded the templates, the registration setting and the TLS files" << std::endl;
    } else {
        // A refused reload is only logged, together with the log's last message. The loop goes on
        // with the old settings unless Running has turned false.
        log.Log("The reload was refused; the service runs as before: " + log.LastMessage());
    }
    if (!service.Running()) {
        return false;
    }
    app::NotifyReady(ServingLine(service));
    return true;
}

int RunService(const app::ServerOptions& options, const core::ProgramPaths& paths,
               const core::DatabaseLocation& location, app::ConsolePrompt& prompt, core::TLogFile& log) {
    // A missing file is reported, not created by opening it.
    if (options.demo && !std::filesystem::exists(location.path)) {
        if (CreateFreshDatabase(location, prompt, log) != Success) {
            return Failure;
        }
    } else if (core::DatabaseMissing(location.path, prompt)) {
        std::cerr << "Create one with --create-database (or --demo)." << std::endl;
        return Failure;
    }
    // Blocked here, before the database connection and the web service can start any thread.
    const sigset_t stopSignals = BlockStopSignals();
    core::TSqliteDB db(location.path, location.key, log);
    // The version check may ask through the prompt, which --upgrade answers, whether to update or
    // rebuild the database. EndProgram stops the run with Failure.
    if (core::CheckDatabaseVersion(db, location, prompt) == core::StartDecision::EndProgram) {
        return Failure;
    }
    // The line is printed only when AddDemoQuestionnaire returns true.
    if (options.demo && core::AddDemoQuestionnaire(db.Connection())) {
        std::cout << "Added the demo questionnaire." << std::endl;
    }
    const core::ServiceConfig address = ServiceAddress(options, paths);
    web::TWebServiceOptions serviceOptions;
    // --allow-registration or --no-registration wins over Config.ini. The hourly limit on
    // registrations and the TLS settings come from Config.ini or its overrides.
    serviceOptions.allowRegistration = options.allowRegistration.value_or(address.allowRegistration);
    serviceOptions.registrationsPerHour = address.registrationsPerHour;
    serviceOptions.tlsCertificateFile = address.tlsCertificate;
    serviceOptions.tlsKeyFile = address.tlsKey;
    serviceOptions.tlsPriorities = address.tlsPriorities;
    web::TWebService service(db, paths, location.key, log, serviceOptions);
    // On failure the message shows an empty configured ip as "::", and it ends with the log's last
    // message as the reason.
    if (!service.Start(address.ip, address.port)) {
        // The reason is the last line, where journalctl and systemctl status show it.
        std::cerr << app::ErrorLinePrefix() << "questionnaire-server: the service could not start on "
                  << core::HostPortText(address.ip.empty() ? "::" : address.ip, address.port) << ": "
                  << log.LastMessage() << std::endl;
        return Failure;
    }
    const std::string serving = ServingLine(service);
    std::cout << serving << std::endl;
    // The QR text is built from the configured ip, the bound port, the scheme and the machine's
    // IPv4 addresses.
    if (options.qr) {
        std::cout << app::AddressQrText(address.ip, service.BoundPort(), service.Server().Https(),
                                        core::MachineIPv4Addresses())
                  << std::flush;
    }
    app::NotifyReady(serving);
    int signal = 0;
    // Waits for one of the blocked signals. SIGHUP reloads and waits again, a failed reload ends
    // the run with Failure, and SIGINT or SIGTERM leaves the loop for a clean stop.
    for (;;) {
        sigwait(&stopSignals, &signal);
        if (signal != SIGHUP) {
            break;
        }
        if (!ReloadService(service, options, paths, log)) {
            std::cerr << app::ErrorLinePrefix()
                      << "questionnaire-server: the service stopped at a reload: " << log.LastMessage()
                      << std::endl;
            return Failure;
        }
    }
    app::NotifyStopping();
    // Here signal is SIGINT or SIGTERM, since SIGHUP never leaves the loop, so any signal other
    // than SIGINT is printed as SIGTERM.
    std::cout << "Stopping (" << (signal == SIGINT ? "SIGINT" : "SIGTERM") << ")" << std::endl;
    service.Stop();
    return Success;
}

int Main(int argc, char** argv) {
    app::ServerOptions options;
    try {
        // argv[0] is skipped. A bad option prints its reason, a blank line and the usage text, and
        // returns BadUsage.
        options = app::ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "questionnaire-server: " << error.what() << "\n\n" << app::ServerUsage();
        return BadUsage;
    }
    if (options.help) {
        std::cout << app::ServerUsage();
        return Success;
    }
    if (options.version) {
        std::cout << "questionnaire-server " << core::ProgramVersion() << std::endl;
        return Success;
    }
    // Every path below, such as the database, the config, the lock and the logs, is derived from
    // --home.
    const core::ProgramPaths paths(options.home);
    // Before the key: an unreadable Config.ini would otherwise look like a folder on the built-in key.
    // Root on a service's folder is sent to runuser; a user without rights to the folder or the files
    // inside it gets one line.
    std::optional<std::string> problem = app::FolderAccessProblem(paths.ProgramFolder());
    // CheckProgramFolder is consulted only when FolderAccessProblem found nothing, and of its
    // results only NoRight stops the run here.
    if (!problem && core::CheckProgramFolder(paths) == core::FolderProblem::NoRight) {
        problem = core::FolderProblemText(core::FolderProblem::NoRight, paths);
    }
    if (problem) {
        std::cerr << "questionnaire-server: " << *problem << std::endl;
        return BadUsage;
    }
    core::TDatabaseKeyChoice key;
    try {
        key = app::ChooseServerKey(options, paths);
    } catch (const std::runtime_error& error) {
        std::cerr << "questionnaire-server: " << error.what() << std::endl;
        return BadUsage;
    }
    // With the built-in key a warning goes to standard error, except for --change-key, whose run
    // sets a new key.
    if (key.builtIn && !options.changeKey) {
        std::cerr << core::BuiltInKeyWarning(paths) << std::endl;
    }
    // From here on, every command runs either with a key that opens the database or on a folder
    // that has no database file.
    if (!app::ServerKeyOpensDatabase(paths, key, std::cerr)) {
        return BadUsage;
    }
    // The commands that run once and end are dispatched in this order before the instance lock is
    // taken, which lets them run beside a service. The first one set is the one that runs.
    if (options.changeKey) {
        return app::RunChangeKey(options, paths, key, std::cin, std::cout, std::cerr);
    }
    if (options.importMarksFile) {
        return app::RunImportMarks(options, paths, key.key, std::cout, std::cerr);
    }
    if (options.report) {
        return app::RunReportCommand(options, paths, key.key, std::cout, std::cerr);
    }
    if (options.importUsersFile) {
        return app::RunImportUsers(options, key.key, std::cout, std::cerr);
    }
    if (options.exportQuestionnaire || !options.importQuestionnaire.empty()) {
        return app::RunQuestionnaireFileCommand(options, key.key);
    }
    if (options.publish) {
        return app::RunPublish(options, key.key);
    }
    if (options.backupFile) {
        return app::RunBackupCommand(options, paths, key.key, std::cout, std::cerr);
    }
    // Only serving and --create-database get this far. Both need the folder to themselves, so a
    // lock held by another program ends the run with AlreadyRunning before any log or database
    // work.
    core::InstanceLock instance(paths.LockFilePath());
    if (!instance.TryAcquire()) {
        std::cerr << "Another questionnaire program runs on " << paths.ProgramFolder() << std::endl;
        return AlreadyRunning;
    }
    core::TLogFile log(paths.LogFolder());
    // Routing is set before CleanUp and before any entry is written, so every later line follows
    // it.
    app::RouteServiceLog(log, options.logStderr, core::ConfigStore(paths.ConfigPath()).Read().logFiles);
    log.CleanUp();
    // With the built-in key, the warning goes to the log files only, since it was already written
    // to standard error above.
    if (key.builtIn) {
        // Said on standard error above, where a mirror of the log would say it twice.
        log.LogToFiles(core::BuiltInKeyWarning(paths));
    }
    // Done before CreateFreshDatabase or RunService can create a database file in the folder.
    paths.MakeDatabaseFolderPrivate();
    app::ConsolePrompt prompt(log, options.upgrade);
    // Carries the database path, its backup path and the chosen key to every step below.
    const core::DatabaseLocation location{paths.DatabasePath(), paths.DatabaseBackupPath(), key.key};
    try {
        if (options.createDatabase) {
            const int created = CreateFreshDatabase(location, prompt, log);
            // --create-database with --demo also adds the demo questionnaire through a second
            // connection, then ends without serving. The result of the creation is returned either
            // way.
            if (created == Success && options.demo) {
                core::TSqliteDB db(location.path, location.key, log);
                core::AddDemoQuestionnaire(db.Connection());
            }
            return created;
        }
        return RunService(options, paths, location, prompt, log);
    } catch (const std::exception& error) {
        log.Log(error.what());
        std::cerr << "questionnaire-server: " << error.what() << std::endl;
        return Failure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    return app::RunGuarded([&] { return Main(argc, argv); }, std::cerr);
}

// questionnaire-server: the web service of a program folder, without any window.

#include <filesystem>
#include <iostream>

#include "app/server/ConsolePrompt.h"
#include "app/server/ServerOptions.h"
#include "core/DatabaseKey.h"
#include "core/DatabaseSchema.h"
#include "core/InstanceLock.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"

namespace {

enum ExitCode { Success = 0, Failure = 1, BadUsage = 2, AlreadyRunning = 3 };

int CreateFreshDatabase(const core::ProgramPaths& paths, const core::DatabaseLocation& location,
                        app::ConsolePrompt& prompt, core::TLogFile& log) {
    if (std::filesystem::exists(location.path)) {
        std::cerr << "A database already exists at " << location.path << "; nothing was changed." << std::endl;
        return Failure;
    }
    if (!core::CreateDatabase(location, prompt, log)) {
        return Failure;
    }
    std::cout << "Created " << location.path << " in " << paths.ProgramFolder() << std::endl;
    return Success;
}

}  // namespace

int main(int argc, char** argv) {
    app::ServerOptions options;
    try {
        options = app::ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "questionnaire-server: " << error.what() << "\n\n" << app::ServerUsage();
        return BadUsage;
    }
    if (options.help) {
        std::cout << app::ServerUsage();
        return Success;
    }
    const core::ProgramPaths paths(options.home);
    core::InstanceLock instance(paths.LockFilePath());
    if (!instance.TryAcquire()) {
        std::cerr << "Another questionnaire program runs on " << paths.ProgramFolder() << std::endl;
        return AlreadyRunning;
    }
    core::TLogFile log(paths.LogFolder());
    log.CleanUp();
    app::ConsolePrompt prompt(log, options.upgrade);
    const core::DatabaseLocation location{paths.DatabasePath(), paths.DatabaseBackupPath(), core::DatabaseKey()};
    if (options.createDatabase) {
        return CreateFreshDatabase(paths, location, prompt, log);
    }
    std::cerr << "questionnaire-server: the web service is not part of this build yet; use --create-database"
              << std::endl;
    return Failure;
}

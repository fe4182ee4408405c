#pragma once
// Everything the server console is built with.

#include <string>
#include <vector>

#include "console/ConsoleHost.h"
#include "console/DatabaseHost.h"
#include "console/EditorHooks.h"
#include "console/ServiceController.h"
#include "core/Clock.h"
#include "core/ConfigStore.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "ui/ProgramState.h"
#include "ui/UiServices.h"

namespace console {

struct TConsoleContext {
    core::ProgramPaths paths;
    std::string databaseKey;
    core::TLogFile& log;
    TDatabaseHost& database;
    IServiceController& service;
    ui::TProgramState& state;
    ui::TUiServices services;
    IConsoleHost& host;
    // The settings read from Config.ini when the console is created.
    core::ServiceConfig config;
    // The machine's IPv4 addresses for the address selector.
    std::vector<std::string> addresses;
    core::Clock clock = core::SystemNow;
};

}  // namespace console

#pragma once
// What the main window is started with: the program folder, the key, the command line and the
// shared services; tests replace the service and the address list.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/ServiceController.h"
#include "core/DatabaseKey.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "ui/UiServices.h"

namespace app {

struct TMainOptions {
    core::ProgramPaths paths;
    std::string databaseKey;
    // The arguments after the program name, without "--home DIR".
    std::vector<std::string> arguments;
    ui::TUiServices services;
    // Makes the service; empty for the page engine with the HTTP server.
    std::function<std::unique_ptr<console::IServiceController>(core::TLogFile&)> makeService;
    // The addresses the console offers; empty for the machine's IPv4 addresses.
    std::vector<std::string> addresses;
    // Where the database key came from: the start warns about the built-in one, and a key that does
    // not open the database is named in the message.
    core::TDatabaseKeyChoice key{};
};

}  // namespace app

#pragma once
// Everything the server console is built with: the context every window gets, and the console's own
// parts (the service, the main window around it, the stored settings, the machine's addresses).

#include <string>
#include <vector>

#include "console/ConsoleHost.h"
#include "console/ServiceController.h"
#include "core/ConfigStore.h"
#include "ui/WindowContext.h"

namespace console {

struct TConsoleContext {
    ui::TWindowContext window;
    IServiceController& service;
    IConsoleHost& host;
    // The settings read from Config.ini when the console is created.
    core::ServiceConfig config;
    // The machine's IPv4 addresses for the address selector.
    std::vector<std::string> addresses;
};

}  // namespace console

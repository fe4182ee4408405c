/*
 * Turns the desktop program's argument list into a TDesktopArguments and supplies the usage text.
 * Arguments are read left to right: a recognised option fills its field, an option that takes a
 * value consumes the next argument, and anything unrecognised is kept in order in rest. A later
 * --home or --screenshot overrides an earlier one.
 */
#include "app/desktop/DesktopArguments.h"

#include <stdexcept>

namespace app {

TDesktopArguments ParseDesktopArguments(const std::vector<std::string>& arguments) {
    TDesktopArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--home") {
            // A value must follow. "--home" as the last argument throws rather than leave home
            // empty, which means the program's own folder.
            if (i + 1 >= arguments.size()) {
                throw std::invalid_argument("--home needs a folder");
            }
            parsed.home = arguments[++i];
        } else if (argument == "--screenshot") {
            if (i + 1 >= arguments.size()) {
                throw std::invalid_argument("--screenshot needs a file name");
            }
            parsed.screenshot = arguments[++i];
        } else if (argument == "--help" || argument == "-h") {
            parsed.help = true;
        } else if (argument == "--version") {
            parsed.version = true;
        } else if (argument.rfind("--home=", 0) == 0) {
            parsed.home = argument.substr(7);
        } else {
            parsed.rest.push_back(argument);
        }
    }
    // A slash is appended so names can be joined straight on: "data" becomes "data/". An empty
    // home stays empty and keeps its meaning.
    if (!parsed.home.empty() && parsed.home.back() != '/') {
        parsed.home += '/';
    }
    return parsed;
}

std::string DesktopUsage() {
    return "Usage: questionnaire [--home DIR] [--screenshot FILE] [-author|-mail]\n"
           "The administrator's desktop program of a questionnaire program folder (needs a display).\n"
           "\n"
           "  --home DIR          program folder (default: the folder of this program; installed:\n"
           "                      /var/lib/questionnaire-server)\n"
           "  --screenshot FILE   save a picture of the main window once shown (PNG), then end\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "Exit status: 0 closed normally (or handed over to the copy already running on the folder);\n"
           "1 the database or its key could not be used; 2 a bad option, no such folder or no right to\n"
           "it; 3 another program (the service) holds the folder. Each refusal is said in a message\n"
           "box, on standard error and, where the folder allows, in its log.\n";
}

}  // namespace app

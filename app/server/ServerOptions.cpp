#include "app/server/ServerOptions.h"

#include <stdexcept>

#include "core/TextHelpers.h"

namespace app {

namespace {

int ParsePort(const std::string& text) {
    const auto port = core::ParsePort(text);
    if (!port) {
        throw std::invalid_argument("--port needs a number from 1 to 65535, not \"" + text + "\"");
    }
    return *port;
}

}  // namespace

ServerOptions ParseServerOptions(const std::vector<std::string>& arguments) {
    ServerOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw std::invalid_argument(argument + " needs a value");
            }
            return arguments[++i];
        };
        if (argument == "--home") {
            options.home = value();
        } else if (argument == "--ip") {
            options.ip = value();
            if (!core::IsValidIPv4(*options.ip)) {
                throw std::invalid_argument("--ip needs an IPv4 address, not \"" + *options.ip + "\"");
            }
        } else if (argument == "--port") {
            options.port = ParsePort(value());
        } else if (argument == "--create-database") {
            options.createDatabase = true;
        } else if (argument == "--demo") {
            options.demo = true;
        } else if (argument == "--upgrade") {
            options.upgrade = true;
        } else if (argument == "--no-registration") {
            options.allowRegistration = false;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else {
            throw std::invalid_argument("unknown option \"" + argument + "\"");
        }
    }
    return options;
}

const char* ServerUsage() {
    return "Usage: questionnaire-server [options]\n"
           "Runs the questionnaire web service of a program folder without any window.\n"
           "\n"
           "  --home DIR          program folder (default: the folder of this program)\n"
           "  --ip ADDRESS        listening address (overrides Config.ini)\n"
           "  --port N            listening port (overrides Config.ini)\n"
           "  --create-database   create a fresh database and end; refused when one exists\n"
           "  --demo              add a published sample questionnaire when the database has none\n"
           "  --upgrade           answer Yes when the database needs an update or rebuild\n"
           "  --no-registration   respondents cannot create their own accounts\n"
           "  --help              show this text\n"
           "\n"
           "The database key comes from the environment variable QUESTIONNAIRE_DB_KEY when it is set.\n";
}

}  // namespace app

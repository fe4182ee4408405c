#include "app/server/ServerOptions.h"

#include <charconv>
#include <stdexcept>

#include "core/TextHelpers.h"

namespace app {

namespace {

int ParsePort(const std::string& text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        throw std::invalid_argument("--port needs a number from 1 to 65535, not \"" + text + "\"");
    }
    return port;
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
        } else if (argument == "--allow-registration") {
            options.allowRegistration = true;
        } else if (argument == "--db-key-file") {
            options.databaseKeyFile = value();
        } else if (argument == "--report") {
            options.report = value();
        } else if (argument == "--topic") {
            options.reportTopic = value();
        } else if (argument == "--user") {
            options.reportUser = value();
        } else if (argument == "--output") {
            options.reportOutput = value();
        } else if (argument == "--import-users") {
            options.importUsersFile = value();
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
           "  --allow-registration  respondents may create their own accounts (Config.ini: Registration=1)\n"
           "  --no-registration   respondents cannot create their own accounts (the default)\n"
           "  --db-key-file FILE  read the database key from FILE, which only its owner may read\n"
           "                      (Config.ini: DatabaseKeyFile)\n"
           "  --help              show this text\n"
           "\n"
           "Reports (read beside a running service; the file's ending, .csv or .xlsx, chooses the format):\n"
           "  --report KIND       server, topic, questions, respondents, scores, question-scores or user\n"
           "  --topic ID          the topic of the kinds topic, questions, respondents, scores, "
           "question-scores\n"
           "  --user ID           the user of the kind user (without it: all users)\n"
           "  --output FILE       the report file\n"
           "User import (works while a service runs on the same folder):\n"
           "  --import-users FILE register the users of a sheet (.xlsx, .xls or .csv) with the\n"
           "                      columns of the import window; any fault: the faults are listed,\n"
           "                      nothing is registered and the exit status is 1\n"
           "\n"
           "The database key comes from the key file when one is named, else from the environment variable\n"
           "QUESTIONNAIRE_DB_KEY when it is set, else it is the built-in key, which protects nothing.\n";
}

}  // namespace app

#pragma once
// Command line of the headless server.

#include <optional>
#include <string>
#include <vector>

namespace app {

struct ServerOptions {
    std::string home;  // program folder; empty: the folder of the executable
    std::optional<std::string> ip;
    std::optional<int> port;
    bool createDatabase = false;
    bool demo = false;
    bool upgrade = false;  // answers Yes to the database update questions
    bool allowRegistration = true;
    // HTTPS: PEM certificate and key files (override Config.ini)
    std::optional<std::string> tlsCertificate;
    std::optional<std::string> tlsKey;
    bool help = false;
};

// Throws std::invalid_argument with a message for the user on a bad command line.
ServerOptions ParseServerOptions(const std::vector<std::string>& arguments);

const char* ServerUsage();

}  // namespace app

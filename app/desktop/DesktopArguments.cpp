#include "app/desktop/DesktopArguments.h"

#include <stdexcept>

namespace app {

TDesktopArguments ParseDesktopArguments(const std::vector<std::string>& arguments) {
    TDesktopArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--home") {
            if (i + 1 >= arguments.size()) {
                throw std::invalid_argument("--home needs a folder");
            }
            parsed.home = arguments[++i];
        } else if (argument == "--screenshot") {
            if (i + 1 >= arguments.size()) {
                throw std::invalid_argument("--screenshot needs a file name");
            }
            parsed.screenshot = arguments[++i];
        } else if (argument.rfind("--home=", 0) == 0) {
            parsed.home = argument.substr(7);
        } else {
            parsed.rest.push_back(argument);
        }
    }
    if (!parsed.home.empty() && parsed.home.back() != '/') {
        parsed.home += '/';
    }
    return parsed;
}

}  // namespace app

#pragma once
// The desktop program's command line: "--home DIR" chooses the program folder; everything else is
// kept in order for the main window ("-author", "-mail").

#include <string>
#include <vector>

namespace app {

struct TDesktopArguments {
    std::string home;        // empty: the folder of the program file
    std::string screenshot;  // "--screenshot FILE": save a picture of the window once shown, then end
    bool help = false;       // "--help": the usage text, without a display
    bool version = false;    // "--version"
    std::vector<std::string> rest;
};

// Throws std::invalid_argument for "--home" without a folder.
TDesktopArguments ParseDesktopArguments(const std::vector<std::string>& arguments);

std::string DesktopUsage();

}  // namespace app

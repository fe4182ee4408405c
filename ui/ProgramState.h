#pragma once
// Process-wide values that several windows read and set on the main thread.

#include <string>

namespace ui {

struct TProgramState {
    // True from a successful start of the service until it stops; the main window then refuses to close.
    bool serviceRunning = false;
    // The console's lists may no longer match the database; they reload when next shown.
    bool listsStale = true;
    // Built at every successful start, used by the request dispatcher.
    std::string guestNavigation;
    std::string userNavigation;
};

}  // namespace ui

#pragma once
// Why the desktop program does not start on a folder, said three ways: in a message box for the
// person at the screen, on standard error for a terminal or a script, and in the folder's log
// when there is one to write to.

#include <optional>
#include <ostream>
#include <string>

#include "core/ProgramPaths.h"
#include "ui/MessageBox.h"

namespace app {

struct TStartRefusal {
    std::string english;  // standard error and the log
    std::string chinese;  // the message box
    int exitStatus = 2;
    bool logged = true;  // false when the folder is missing: a log would create it
};

// No such folder, or no right to it; nothing when the program may work there.
std::optional<TStartRefusal> FolderRefusal(const core::ProgramPaths& paths);
// The folder's lock is held by a program that does not answer the hand-over: the service.
TStartRefusal FolderInUse(const core::ProgramPaths& paths);
// A key file that cannot be used (its message).
TStartRefusal KeyRefusal(const std::string& message);

// Says it and returns its exit status.
int Refuse(const TStartRefusal& refusal, const core::ProgramPaths& paths, ui::IMessageBox& messages,
           std::ostream& err);

}  // namespace app

#pragma once
// Whether this user may work on a program folder: root on a folder that belongs to a service's user
// would leave files only root can read in it (a database, an attachment), and a user without the
// right to it would meet a bare "Permission denied" halfway through a command.

#include <optional>
#include <string>

namespace app {

// Nothing when the folder is ours to use (or does not exist yet); otherwise the one line to print,
// naming the folder's owner and the runuser command that runs as that owner.
std::optional<std::string> FolderAccessProblem(const std::string& folder);

}  // namespace app

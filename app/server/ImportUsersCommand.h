#pragma once
// questionnaire-server --import-users FILE: the bulk user import of the desktop window, without
// a window. Takes no instance lock: SQLite's file lock orders the import against a running service.

#include <iosfwd>
#include <string>

#include "app/server/ServerOptions.h"

namespace app {

// Prints the fault lines (exit 1, nothing registered) or "用户导入成功。" and the number of users
// (exit 0) on out; a file that cannot be used is one line on err (exit 2, or 1 when it was read
// but refused). Progress of the hashing goes to err.
int RunImportUsers(const ServerOptions& options, const std::string& key, std::ostream& out,
                   std::ostream& err);

}  // namespace app

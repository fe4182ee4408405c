#pragma once
// questionnaire-server --backup FILE: the desktop program's "备份数据库" without a window. Takes no
// instance lock: the copy reads one consistent state of the database while a service goes on
// storing posts, and holds every post acknowledged before it began.

#include <iosfwd>
#include <string>

#include "app/server/ServerOptions.h"
#include "core/ProgramPaths.h"

namespace app {

// "数据库备份完成。" on out (exit 0); a missing database or the database itself named as the
// backup is one line on err (exit 2); a copy that failed is one line on err (exit 1).
int RunBackupCommand(const ServerOptions& options, const core::ProgramPaths& paths, const std::string& key,
                     std::ostream& out, std::ostream& err);

}  // namespace app

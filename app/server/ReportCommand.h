#pragma once
// questionnaire-server --report: one statistics report of the program folder written to a file.

#include <iosfwd>
#include <string>

#include "app/server/ServerOptions.h"
#include "core/ProgramPaths.h"

namespace app {

// Reads beside a running service: takes no instance lock and waits for SQLite's file lock.
// Returns 0 after writing the file, 2 for bad input (unknown kind, no such topic or user, a file
// that cannot be written) with one line on `err`, 1 for a database that cannot be read.
int RunReportCommand(const ServerOptions& options, const core::ProgramPaths& paths, const std::string& key,
                     std::ostream& out, std::ostream& err);

}  // namespace app

#pragma once
// The database key of the headless program: the key file of --db-key-file, else the one named by
// DatabaseKeyFile in Config.ini (relative to the program folder), else the environment variable,
// else the built-in key.

#include <ostream>

#include "app/server/ServerOptions.h"
#include "core/DatabaseKey.h"
#include "core/ProgramPaths.h"

namespace app {

// Throws std::runtime_error when a named key file cannot be used.
core::TDatabaseKeyChoice ChooseServerKey(const ServerOptions& options, const core::ProgramPaths& paths);

// False, with the wrong-key line on err and in the log (naming where the key came from), when the folder's
// database exists and the key does not open it. Other failures are left to the command, which names
// them in its own words.
bool ServerKeyOpensDatabase(const core::ProgramPaths& paths, const core::TDatabaseKeyChoice& key,
                            std::ostream& err);

}  // namespace app

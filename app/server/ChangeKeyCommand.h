#pragma once
// --change-key: the program folder's database files move to a new key, read from --new-key-file or
// the standard input, and the key file Config.ini names (else db.key) is written with it.

#include <istream>
#include <ostream>

#include "app/server/ServerOptions.h"
#include "core/DatabaseKey.h"
#include "core/ProgramPaths.h"

namespace app {

// Exit status: 0 changed, 1 a file could not be written (everything put back), 2 bad input (no
// database, no new key, the key in use), 3 another program holds the folder.
int RunChangeKey(const ServerOptions& options, const core::ProgramPaths& paths,
                 const core::TDatabaseKeyChoice& oldKey, std::istream& in, std::ostream& out,
                 std::ostream& err);

}  // namespace app

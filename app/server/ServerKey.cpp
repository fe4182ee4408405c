#include "app/server/ServerKey.h"

namespace app {

core::TDatabaseKeyChoice ChooseServerKey(const ServerOptions& options, const core::ProgramPaths& paths) {
    if (options.databaseKeyFile) {
        return core::ChooseDatabaseKey(*options.databaseKeyFile);
    }
    return core::ChooseDatabaseKey(core::ConfiguredKeyFile(paths));
}

}  // namespace app

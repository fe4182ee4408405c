/*
 * Chooses the database key for the headless program and checks whether that key opens the existing
 * database. ChooseServerKey prefers the --db-key-file path and falls back to the key file that
 * Config.ini names. ServerKeyOpensDatabase opens a throwaway connection only to catch a wrong-key
 * error.
 */
#include "app/server/ServerKey.h"

#include <filesystem>

#include "core/LogFile.h"
#include "core/SqliteConnection.h"

namespace app {

core::TDatabaseKeyChoice ChooseServerKey(const ServerOptions& options, const core::ProgramPaths& paths) {
    if (options.databaseKeyFile) {
        return core::ChooseDatabaseKey(*options.databaseKeyFile);
    }
    return core::ChooseDatabaseKey(core::ConfiguredKeyFile(paths));
}

bool ServerKeyOpensDatabase(const core::ProgramPaths& paths, const core::TDatabaseKeyChoice& key,
                            std::ostream& err) {
    std::error_code error;
    // When there is no database file yet, or checking for it fails, no key can be wrong, so this
    // returns true and leaves the matter to the command that follows.
    if (!std::filesystem::is_regular_file(paths.DatabasePath(), error)) {
        return true;
    }
    try {
        core::TSqliteConnection probe(paths.DatabasePath(), core::DefaultBusyTimeoutMs, key.key);
    } catch (const core::SqliteKeyError&) {
        const std::string message = core::WrongKeyMessage(key, paths.DatabasePath());
        err << "questionnaire-server: " << message << std::endl;
        core::TLogFile(paths.LogFolder()).Log(message);
        return false;
    } catch (const std::exception&) {
    }
    return true;
}

}  // namespace app

/*
 * Checks that the database exists and that the backup would not replace it, then has
 * core::BackupDatabase make the copy under the key. Each outcome becomes one line and an exit
 * status.
 */
#include "app/server/BackupCommand.h"

#include <filesystem>
#include <ostream>

#include "core/DatabaseFiles.h"

namespace app {

int RunBackupCommand(const ServerOptions& options, const core::ProgramPaths& paths, const std::string& key,
                     std::ostream& out, std::ostream& err) {
    const std::string database = paths.DatabasePath();
    const std::string& destination = *options.backupFile;
    // Passing error keeps is_regular_file from throwing, so a path that cannot be examined counts
    // as no database.
    std::error_code error;
    if (!std::filesystem::is_regular_file(database, error)) {
        err << "questionnaire-server: no database at " << database << std::endl;
        return 2;
    }
    if (destination.empty() || core::SameFile(destination, database)) {
        err << "questionnaire-server: 不能覆盖数据库文件 \"" << database << "\"" << std::endl;
        return 2;
    }
    try {
        core::BackupDatabase(database, key, destination);
    } catch (const std::exception& failure) {
        err << "questionnaire-server: " << failure.what() << std::endl;
        return 1;
    }
    out << "数据库备份完成。" << std::endl;
    return 0;
}

}  // namespace app

/*
 * Imports the marks typed into a marking sheet into the folder's database, which a running service
 * may be using at the same time. RunImportMarks first reads the sheet file, then checks that the
 * database file exists, then opens its own SQLite connection with a long busy timeout. It passes a
 * MarkStore over that connection to ImportMarks. If ImportMarks reports any fault, the command
 * lists every fault on out and returns Refused. Otherwise it prints a fixed line followed by the
 * stored count.
 */
#include "app/server/MarkingCommand.h"

#include <filesystem>
#include <optional>
#include <ostream>

#include "app/server/CommandExitCode.h"
#include "app/server/SheetArgument.h"
#include "core/SqliteConnection.h"
#include "core/marking/MarkingSheet.h"

namespace app {

using namespace command_exit;

namespace {

// Marks are stored while a service may hold the write lock for a post: wait for it rather than fail.
constexpr int MarkingBusyTimeoutMs = 60000;

// Returns true when the database file exists. Otherwise it writes one line naming the expected
// path on err, so a missing database is reported by its path before any connection is tried.
bool DatabaseThere(const core::ProgramPaths& paths, std::ostream& err) {
    if (std::filesystem::exists(paths.DatabasePath())) {
        return true;
    }
    err << "questionnaire-server: no database at " << paths.DatabasePath() << std::endl;
    return false;
}

}  // namespace

int RunImportMarks(const ServerOptions& options, const core::ProgramPaths& paths, const std::string& key,
                   std::ostream& out, std::ostream& err) {
    int status = Success;
    // ReadSheetArgument sets status itself when it fails, so that status is returned unchanged.
    // Main calls this function only when importMarksFile is set, which makes the dereference
    // valid.
    const std::optional<core::Sheet> read = ReadSheetArgument(*options.importMarksFile, err, status);
    if (!read) {
        return status;
    }
    const core::Sheet& sheet = *read;
    // The sheet is read before the database is looked for, so a faulty sheet file is reported even
    // in a folder that has no database.
    if (!DatabaseThere(paths, err)) {
        return BadInput;
    }
    try {
        core::TSqliteConnection connection(paths.DatabasePath(), MarkingBusyTimeoutMs, key);
        core::marking::MarkStore store(connection);
        const core::marking::MarkImportResult result = core::marking::ImportMarks(store, sheet);
        // Any single fault decides the outcome. Each fault is printed on out, one per line, and
        // the command returns Refused instead of printing a count.
        if (!result.faults.empty()) {
            for (const std::string& fault : result.faults) {
                out << fault << "\n";
            }
            return Refused;
        }
        out << "评分已导入"
            << "\n"
            << result.stored << "\n";
        return Success;
    } catch (const std::exception& error) {
        err << "questionnaire-server: " << error.what() << std::endl;
        return BadInput;
    }
}

}  // namespace app

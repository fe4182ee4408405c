/*
 * Reads the sheet named by --import-users and checks that the database exists. It then opens a
 * connection that waits up to a minute for a busy lock and validates every row. Only when
 * validation passes does it import the rows, with hashing progress on err. Fault lines and the
 * success text go to out, and a thrown exception is logged and printed with exit status 2.
 */
#include "app/server/ImportUsersCommand.h"

#include <filesystem>
#include <optional>
#include <ostream>

#include "app/server/CommandExitCode.h"
#include "app/server/SheetArgument.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "core/SqliteConnection.h"
#include "core/admin/UserImportValidator.h"
#include "core/admin/UserImporter.h"

namespace app {

using namespace command_exit;

namespace {

// A service may hold the write lock for a post or a cache build: wait for it rather than fail.
constexpr int ImportBusyTimeoutMs = 60000;

// One progress line per tenth of the hashing. The importer counts the hashes, then the insert of
// all users as one last step.
core::admin::TImportProgress TenthsOn(std::ostream& err) {
    // lastTenth starts at -1, so the first call always prints; the lambda is mutable so it can
    // update lastTenth between calls.
    return [&err, lastTenth = -1](int done, int total) mutable {
        // total counts one step per user plus the final insert, so 20 users give a total of 21 and
        // users of 20.
        const int users = total - 1;
        if (done > users) {
            err << "saving " << users << (users == 1 ? " user" : " users") << std::endl;
            return;
        }
        // With 20 users, done 6 and done 7 both give tenth 3, so only done 6 prints; done 8 gives
        // 4 and prints again. No users gives 10, avoiding a division by zero.
        const int tenth = users > 0 ? done * 10 / users : 10;
        if (tenth != lastTenth) {
            lastTenth = tenth;
            err << "hashing passwords: " << done << " of " << users << std::endl;
        }
    };
}

}  // namespace

int RunImportUsers(const ServerOptions& options, const std::string& key, std::ostream& out,
                   std::ostream& err) {
    int status = Success;
    // When ReadSheetArgument returns nothing, it has already set status to the exit code.
    const std::optional<core::Sheet> read = ReadSheetArgument(*options.importUsersFile, err, status);
    if (!read) {
        return status;
    }
    const core::Sheet& sheet = *read;
    const core::ProgramPaths paths(options.home);
    if (!std::filesystem::exists(paths.DatabasePath())) {
        err << "questionnaire-server: no database at " << paths.DatabasePath() << std::endl;
        return BadInput;
    }
    core::TLogFile log(paths.LogFolder());
    try {
        core::TSqliteConnection connection(paths.DatabasePath(), ImportBusyTimeoutMs, key);
        const core::admin::TImportSheet& rows = sheet.Rows();
        const auto validation = core::admin::TUserImportValidator(connection, log).Validate(rows);
        if (!validation.Passed()) {
            for (const auto& line : validation.lines) {
                out << line << "\n";
            }
            return Refused;
        }
        const auto outcome = core::admin::TUserImporter(connection, log).Import(rows, TenthsOn(err));
        if (!outcome.succeeded) {
            err << core::admin::ImportFailed << " " << outcome.error << std::endl;
            return Refused;
        }
        out << core::admin::ImportSucceeded << "\n" << outcome.imported << "\n";
        return Success;
    } catch (const std::exception& error) {
        log.Log(error.what());
        err << "questionnaire-server: " << error.what() << std::endl;
        return BadInput;
    }
}

}  // namespace app

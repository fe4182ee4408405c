// questionnaire-server --backup FILE: what it refuses and what it writes.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/server/BackupCommand.h"
#include "core/DatabaseFileCheck.h"
#include "tests/support/TestDatabase.h"

namespace {

// Four runs of the command against one test database. Naming the database's own file, directly or
// through "..", gives status 2. A file in a folder that does not exist gives status 1. A new name
// gives status 0.
TEST(BackupCommand, RefusesAMissingDatabaseOrTheDatabaseItselfAndWritesAReadableCopy) {
    struct {
        const char* backup;
        int status;
        const char* told;
    } cases[] = {
        {"Database/Questionnaire.db", 2, "不能覆盖数据库文件"},
        {"Database/../Database/Questionnaire.db", 2, "不能覆盖数据库文件"},
        {"Missing/Questionnaire.bak", 1, "无法写入文件"},
        {"Questionnaire_20130305.bak", 0, ""},
    };
    testsupport::TestDatabase database;
    const std::string folder = database.Folder().Folder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backup);
        app::ServerOptions options;
        options.backupFile = folder + c.backup;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(app::RunBackupCommand(options, database.Folder().Paths(), testsupport::TestKey, out, err),
                  c.status);
        // On success the completion message is looked for on out, otherwise the case's text on
        // err; both streams are printed when the check fails.
        EXPECT_NE((c.status == 0 ? out : err).str().find(c.status == 0 ? "数据库备份完成。" : c.told),
                  std::string::npos)
            << out.str() << err.str();
    }
    // The copy written by the last case must be valid as a database opened with the same key, not
    // just present.
    EXPECT_EQ(core::InspectDatabaseFile(folder + "Questionnaire_20130305.bak", testsupport::TestKey).state,
              core::DatabaseFileState::Valid);

    testsupport::TempProgramFolder empty;
    app::ServerOptions options;
    options.backupFile = empty.Folder() + "x.bak";
    std::ostringstream out;
    std::ostringstream err;
    // A program folder with no database is refused with status 2, the same status as writing over
    // the database, and err says there is no database.
    EXPECT_EQ(app::RunBackupCommand(options, empty.Paths(), testsupport::TestKey, out, err), 2);
    EXPECT_NE(err.str().find("no database"), std::string::npos);
}

}  // namespace

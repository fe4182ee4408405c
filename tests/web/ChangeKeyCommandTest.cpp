// --change-key in-process: the new key from the standard input (one line), and its exit statuses.

#include <gtest/gtest.h>

#include <sstream>

#include "app/server/ChangeKeyCommand.h"
#include "core/InstanceLock.h"
#include "core/SqliteConnection.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// Holds the exit status and both streams of one in-process run, so each case can check them
// separately.
struct Outcome {
    int status;
    std::string out, err;
};

// Each call uses fresh streams and options with changeKey set. The current key is TestKey, and
// input stands in for the standard input the command reads its new key from.
Outcome ChangeKey(const testsupport::TempProgramFolder& folder, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    app::ServerOptions options;
    options.changeKey = true;
    const int status = app::RunChangeKey(options, folder.Paths(), {testsupport::TestKey}, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(ChangeKeyCommand, TakesOneLineFromTheStandardInputAndSaysWhereTheKeyNowIs) {
    testsupport::TempProgramFolder folder;
    // Creating a table makes the database file exist, opened with the current key, so the later
    // runs have a database to change the key of.
    core::TSqliteConnection(folder.Paths().DatabasePath(), core::DefaultBusyTimeoutMs, testsupport::TestKey)
        .Execute("CREATE TABLE T (x);");

    EXPECT_EQ(ChangeKey(folder, "").status, 2) << "no key";
    EXPECT_EQ(ChangeKey(folder, "\n").status, 2) << "an empty line is no key";
    EXPECT_EQ(ChangeKey(folder, std::string(5000, 'k')).status, 2) << "not a key";
    {
        // Holding the instance lock, as a running service would, makes the command stop with
        // status 3 and an explanation on err.
        core::InstanceLock service(folder.Paths().LockFilePath());
        ASSERT_TRUE(service.TryAcquire());
        const Outcome busy = ChangeKey(folder, "key-from-stdin\n");
        EXPECT_EQ(busy.status, 3);
        EXPECT_NE(busy.err.find("another questionnaire program runs on"), std::string::npos) << busy.err;
    }
    // None of the refused runs left a db.key file in the folder.
    EXPECT_FALSE(folder.Exists("db.key"));

    // The trailing CR LF is stripped. The key file then holds the key followed by a single LF, and
    // out names the full path of db.key.
    const Outcome done = ChangeKey(folder, "key-from-stdin\r\n");
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_NE(done.out.find(folder.Folder() + "db.key"), std::string::npos) << done.out;
    EXPECT_EQ(folder.ReadFile("db.key"), "key-from-stdin\n");
}

}  // namespace

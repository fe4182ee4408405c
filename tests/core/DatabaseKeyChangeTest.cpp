// Moving a program folder to a new key: both files re-encrypted, the key file written where every
// program reads it, and nothing changed at all when the change cannot finish.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/ConfigStore.h"
#include "core/DatabaseKey.h"
#include "core/DatabaseKeyChange.h"
#include "core/SqliteConnection.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using core::KeyChangeError;
using testsupport::TestKey;

constexpr const char* NewKey = "new-key-4567";

// Uses lstat, so a symbolic link reports its own bits, not its target's. Only the permission bits
// (0777) are kept. A failed lstat records a test failure and returns 0 from the zeroed struct.
unsigned Mode(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

// The first value of a query, or the exception's kind when the key does not open the file.
std::string Read(const std::string& path, const std::string& key, const std::string& sql) {
    // Only SqliteKeyError becomes "wrong key"; any other exception still ends the test, so a
    // missing file or bad SQL is not mistaken for a key mismatch.
    try {
        core::TSqliteConnection connection(path, core::DefaultBusyTimeoutMs, key);
        return connection.GetTableString(sql);
    } catch (const core::SqliteKeyError&) {
        return "wrong key";
    }
}

class DatabaseKeyChange : public ::testing::Test {
protected:
    DatabaseKeyChange() {
        {
            // The inner scope closes this connection before the test body runs, so the key change
            // normally finds no other holder of the file.
            core::TSqliteConnection db(Paths().DatabasePath(), core::DefaultBusyTimeoutMs, TestKey);
            // The journal mode is stored in the file, which is why a later connection reports
            // "wal".
            db.UseWriteAheadLog();
            db.ExecuteScript(
                "CREATE TABLE Category (Name TEXT); INSERT INTO Category VALUES ('换钥匙之前');");
        }
        // The shipped template store stays under the build's key until a key change moves it.
        core::TSqliteConnection misc(Paths().MiscDatabasePath(), core::DefaultBusyTimeoutMs,
                                     core::DatabaseKey());
        // misc is a local of the constructor, so it is closed too once the fixture is built.
        misc.ExecuteScript(
            "CREATE TABLE WebPage (FileName TEXT); INSERT INTO WebPage VALUES ('Topics.htm');");
        folder().WriteFile(
            "Config.ini",
            "; the demo folder\r\n[Global]\r\nIP=127.0.0.1\r\nPort=8080\r\n\r\n[Other]\r\nA=1\r\n");
    }

    const testsupport::TempProgramFolder& folder() const { return m_folder; }
    const core::ProgramPaths& Paths() const { return m_folder.Paths(); }
    // Gives "1" only while the main file still opens under TestKey and keeps its seeded row, and
    // "wrong key" once it has moved to another key.
    std::string Category() const {
        return Read(Paths().DatabasePath(), TestKey,
                    "SELECT count(*) FROM Category WHERE Name = '换钥匙之前';");
    }

private:
    testsupport::TempProgramFolder m_folder;
};

TEST_F(DatabaseKeyChange, BothFilesMoveToTheNewKeyWhichTheKeyFileThenGives) {
    const std::string keyFile = core::ChangeDatabaseKey(Paths(), TestKey, NewKey);

    EXPECT_EQ(keyFile, folder().Folder() + "db.key");
    EXPECT_EQ(folder().ReadFile("db.key"), std::string(NewKey) + "\n");
    EXPECT_EQ(Mode(keyFile), 0600u);
    const std::string config = folder().ReadFile("Config.ini");
    // The DatabaseKeyFile line is added at the end of [Global], before the blank line that closes
    // it, with CRLF kept and the comment and [Other] untouched.
    EXPECT_EQ(config,
              "; the demo "
              "folder\r\n[Global]\r\nIP=127.0.0.1\r\nPort=8080\r\nDatabaseKeyFile=db.key\r\n\r\n[Other]\r\n"
              "A=1\r\n");
    // Reading the key back through the path Config.ini names closes the loop: the file that was
    // written is the one a later start chooses.
    EXPECT_EQ(core::ChooseDatabaseKey(core::ConfiguredKeyFile(Paths())).key, NewKey);

    const std::string path = Paths().DatabasePath();
    EXPECT_EQ(Read(path, NewKey, "SELECT count(*) FROM Category WHERE Name = '换钥匙之前';"), "1");
    EXPECT_EQ(Read(path, TestKey, "SELECT count(*) FROM Category;"), "wrong key");
    EXPECT_EQ(Read(Paths().MiscDatabasePath(), NewKey, "SELECT FileName FROM WebPage;"), "Topics.htm");
    EXPECT_EQ(Mode(path), 0600u);
    // The .oldkey and .newkey copies exist only while a change runs; after success none of the
    // four may remain.
    for (const char* left : {"Database/Questionnaire.db.oldkey", "Database/Questionnaire.db.newkey",
                             "Database/Misc.db.oldkey", "Database/Misc.db.newkey"}) {
        EXPECT_FALSE(folder().Exists(left)) << left;
    }

    // Once more, from the key file: it is replaced, not appended to, and Config.ini keeps its line.
    core::ChangeDatabaseKey(Paths(), NewKey, "third-key");
    EXPECT_EQ(folder().ReadFile("db.key"), "third-key\n");
    // Config.ini is byte-for-byte unchanged because its DatabaseKeyFile line already names db.key,
    // so no second line is added.
    EXPECT_EQ(folder().ReadFile("Config.ini"), config);
    EXPECT_EQ(Read(path, "third-key", "SELECT count(*) FROM Category WHERE Name = '换钥匙之前';"), "1");
}

TEST_F(DatabaseKeyChange, RefusalsChangeNothing) {
    // This leftover is present for every case. The first three still expect BadInput, so input
    // checks come before the leftover is noticed; only the fourth, valid request reaches it and
    // gets Failed.
    folder().WriteFile("Database/Misc.db.oldkey", "left by a key change that was cut short");
    struct Case {
        const char* name;
        std::string oldKey, newKey;
        KeyChangeError::Reason reason;
    } cases[] = {
        {"empty new key", TestKey, "", KeyChangeError::Reason::BadInput},
        {"the key in use", TestKey, TestKey, KeyChangeError::Reason::BadInput},
        {"a wrong old key", "not-the-key", NewKey, KeyChangeError::Reason::BadInput},
        {"a safety copy left over", TestKey, NewKey, KeyChangeError::Reason::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            core::ChangeDatabaseKey(Paths(), c.oldKey, c.newKey);
            // Reached only when ChangeDatabaseKey returned instead of throwing.
            ADD_FAILURE() << "changed";
        } catch (const KeyChangeError& error) {
            EXPECT_EQ(error.WhatFailed(), c.reason) << error.what();
        }
        // After each refusal the main file must still open under TestKey with its row, and no key
        // file or new copy may exist.
        EXPECT_EQ(Category(), "1");
        EXPECT_FALSE(folder().Exists("db.key"));
        EXPECT_FALSE(folder().Exists("Database/Questionnaire.db.newkey"));
    }
}

TEST_F(DatabaseKeyChange, AFileAnotherProgramHoldsIsInUseAndEverythingStaysAsItWas) {
    // Open in another connection, as a report or an import beside the change would have it.
    core::TSqliteConnection other(Paths().DatabasePath(), core::DefaultBusyTimeoutMs, TestKey);
    // Confirms that the fixture's write-ahead setting holds for this second holder of the file.
    ASSERT_EQ(other.JournalMode(), "wal");
    try {
        core::ChangeDatabaseKey(Paths(), TestKey, NewKey);
        ADD_FAILURE() << "changed";
    } catch (const KeyChangeError& error) {
        EXPECT_EQ(error.WhatFailed(), KeyChangeError::Reason::InUse) << error.what();
    }
    EXPECT_EQ(Category(), "1");
    // Misc.db also stays under the build's key: the refusal happens before either file is touched.
    EXPECT_EQ(Read(Paths().MiscDatabasePath(), core::DatabaseKey(), "SELECT count(*) FROM WebPage;"), "1");
    EXPECT_FALSE(folder().Exists("db.key"));
    // No DatabaseKeyFile entry was written to Config.ini.
    EXPECT_EQ(core::ConfigStore(Paths().ConfigPath()).Read().databaseKeyFile, "");
    for (const char* left : {"Database/Questionnaire.db.oldkey", "Database/Questionnaire.db.newkey",
                             "Database/Misc.db.newkey"}) {
        EXPECT_FALSE(folder().Exists(left)) << left;
    }
}

TEST_F(DatabaseKeyChange, TheKeyFileConfigIniNamesIsReplacedNeverWrittenThroughALink) {
    // A key file already holding the current key, with owner-only permissions.
    folder().WriteFile("old.key", std::string(TestKey) + "\n");
    ::chmod((folder().Folder() + "old.key").c_str(), 0600);
    folder().WriteFile("elsewhere", "not a key file");
    std::filesystem::create_symlink(folder().Folder() + "elsewhere", folder().Folder() + "link.key");
    core::ConfigStore(Paths().ConfigPath()).SetGlobalValue("DatabaseKeyFile", "old.key");
    // Written with a different letter case, this call replaces the old.key line in place rather
    // than adding a second one. The check below shows that names are matched without regard to
    // case.
    core::ConfigStore(Paths().ConfigPath()).SetGlobalValue("databasekeyfile", "link.key");
    EXPECT_EQ(folder().ReadFile("Config.ini"),
              "; the demo folder\r\n[Global]\r\nIP=127.0.0.1\r\nPort=8080\r\ndatabasekeyfile=link.key\r\n\r\n"
              "[Other]\r\nA=1\r\n")
        << "the value replaced where it stood, the rest kept";

    // The change writes to the file named by the one remaining entry, link.key, and returns its
    // full path.
    EXPECT_EQ(core::ChangeDatabaseKey(Paths(), TestKey, NewKey), folder().Folder() + "link.key");
    EXPECT_EQ(folder().ReadFile("elsewhere"), "not a key file");
    // The link itself was replaced by a regular file with mode 0600, while its former target,
    // elsewhere, keeps its text.
    EXPECT_FALSE(std::filesystem::is_symlink(folder().Folder() + "link.key"));
    EXPECT_EQ(folder().ReadFile("link.key"), std::string(NewKey) + "\n");
    EXPECT_EQ(Mode(folder().Folder() + "link.key"), 0600u);
}

}  // namespace

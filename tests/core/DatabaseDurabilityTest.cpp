// The database object's write-ahead log and group commit, and the whole-file moves and copies
// that must keep working beside them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/DatabaseFileCheck.h"
#include "core/DatabaseFiles.h"
#include "core/SqliteConnection.h"
#include "core/SqliteDB.h"
#include "tests/support/TestDatabase.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::TestKey;

// Waits (bounded) until the condition holds; false when it never did.
bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::int64_t Count(const std::string& path, const std::string& sql) {
    core::TSqliteConnection reader(path, 1000, TestKey);
    return reader.GetTableInt(sql);
}

struct FailingWork {
    const char* name;
    const char* failingSql;
    bool fillDisk;
};

class GroupCommitTest : public ::testing::TestWithParam<FailingWork> {};

// Four works: the first holds its commit until the other three wait, so those three share the
// next transaction; the middle one of them fails after writing a row of its own.
TEST_P(GroupCommitTest, AFailingWorkRollsBackAloneWhileItsGroupMatesAreStored) {
    testsupport::TestDatabase database;
    core::TSqliteConnection& connection = database.Db().Connection();
    core::TGroupCommit& group = database.Db().GroupCommit();
    connection.Execute("CREATE TABLE T (N INTEGER PRIMARY KEY, Payload BLOB);");
    connection.Execute("INSERT INTO T (N) VALUES (1);");
    if (GetParam().fillDisk) {
        // A disk with room for a few more pages only.
        const std::int64_t pages = connection.GetTableInt("PRAGMA page_count;");
        connection.GetTable("PRAGMA max_page_count = " + std::to_string(pages + 8) + ";");
    }
    auto insert = [&](int n) { connection.Execute("INSERT INTO T (N) VALUES (?);", {std::int64_t{n}}); };

    std::atomic<bool> firstRunning{false};
    std::thread first([&] {
        group.Run([&] {
            insert(100);
            firstRunning = true;
            WaitFor([&] { return group.Waiting() == 3; });
        });
    });
    ASSERT_TRUE(WaitFor([&] { return firstRunning.load(); }));
    std::string failure;
    std::thread second([&] { group.Run([&] { insert(200); }); });
    ASSERT_TRUE(WaitFor([&] { return group.Waiting() == 1; }));
    std::thread failing([&] {
        try {
            group.Run([&] {
                insert(300);
                connection.Execute(GetParam().failingSql);
            });
        } catch (const std::exception& error) {
            failure = error.what();
        }
    });
    ASSERT_TRUE(WaitFor([&] { return group.Waiting() == 2; }));
    std::thread fourth([&] { group.Run([&] { insert(400); }); });
    for (std::thread* thread : {&first, &second, &failing, &fourth}) {
        thread->join();
    }

    EXPECT_FALSE(failure.empty()) << "the failing work's caller hears of it";
    const std::string path = database.Location().path;
    core::TSqliteConnection reader(path, 1000, TestKey);
    EXPECT_EQ(reader.GetTableString("SELECT group_concat(N) FROM (SELECT N FROM T ORDER BY N);"),
              "1,100,200,400")
        << "the failing work's own earlier row is rolled back with it, its group mates are committed";
    EXPECT_EQ(group.Totals().commits, 2u) << "the three waiting works shared one commit";
    EXPECT_EQ(group.Totals().works, 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, GroupCommitTest,
    ::testing::Values(FailingWork{"Constraint", "INSERT INTO T (N) VALUES (1);", false},
                      FailingWork{"FullDisk", "INSERT INTO T (Payload) VALUES (zeroblob(100000));", true}),
    [](const ::testing::TestParamInfo<FailingWork>& failing) { return std::string(failing.param.name); });

TEST(WriteAheadLog, AFileOfAnEarlierBuildIsConvertedOnOpenAndCommitsAreSyncedDurably) {
    testsupport::TempProgramFolder folder;
    const std::string path = folder.Folder() + "Database/Questionnaire.db";
    {
        // A plain connection keeps the rollback journal, as every earlier build did.
        core::TSqliteConnection old(path, 1000, TestKey);
        old.Execute("CREATE TABLE T (N INTEGER);");
        old.Execute("INSERT INTO T VALUES (7);");
        ASSERT_EQ(old.JournalMode(), "delete");
        EXPECT_EQ(old.GetTableInt("PRAGMA synchronous;"), 3) << "EXTRA: the journal's deletion is synced too";
    }
    core::TLogFile log(folder.Folder() + "Log/");
    core::TSqliteDB db(path, TestKey, log);
    EXPECT_EQ(db.Connection().JournalMode(), "wal");
    EXPECT_EQ(db.Connection().GetTableInt("PRAGMA synchronous;"), 2)
        << "FULL: the log is synced at each commit";
    EXPECT_EQ(db.QueryInt("SELECT N FROM T;"), 7);

    // A commit still in the log is seen by the read-only check and by another connection.
    ASSERT_TRUE(db.ExecInTransaction("INSERT INTO T VALUES (8);"));
    ASSERT_GT(fs::file_size(path + "-wal"), 0u);
    EXPECT_EQ(core::InspectDatabaseFile(path, TestKey).state, core::DatabaseFileState::NotQuestionnaire)
        << core::InspectDatabaseFile(path, TestKey).error;
    EXPECT_EQ(Count(path, "SELECT count(*) FROM T;"), 2);
}

class DatabaseFilesTest : public ::testing::Test {
protected:
    std::string Path(const std::string& relative) const { return database.Folder().Folder() + relative; }
    std::string DatabasePath() const { return database.Location().path; }
    void AddRow(const std::string& title) {
        ASSERT_TRUE(database.Db().ExecInTransaction(
            "INSERT INTO Questionnaire (CategoryID, Title, CreateDate) VALUES (1, ?, '2013-03-05 00:00:00');",
            {title}));
    }
    testsupport::TestDatabase database;
};

TEST_F(DatabaseFilesTest, ABackupHoldsTheLastCommitsUnderTheKeyInOnePrivateFile) {
    // Enough rows for the copy to report progress on its way.
    ASSERT_TRUE(database.Db().ExecInTransaction(
        "INSERT INTO User (Username, CreateDate) SELECT 'u' || a.rowid || b.rowid, '' FROM Category a, "
        "(SELECT 1 UNION SELECT 2 UNION SELECT 3) b;"));
    ASSERT_TRUE(database.Db().ExecInTransaction(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
        "INSERT INTO UserLock (UserID, IP, CreateDate) SELECT i, '127.0.0.1', '' FROM n;"));
    AddRow("最后提交的问卷");
    ASSERT_GT(fs::file_size(DatabasePath() + "-wal"), 0u) << "the row is in the log, not yet in the file";
    fs::create_directories(Path("Backups"));
    const std::string backup = Path("Backups/Questionnaire_20130305.bak");
    // A link at the destination is replaced, never written through.
    database.Folder().WriteFile("victim.txt", "unchanged");
    fs::create_symlink(Path("victim.txt"), backup);
    int calls = 0;
    core::BackupDatabase(DatabasePath(), TestKey, backup, [&] { ++calls; });

    EXPECT_EQ(database.Folder().ReadFile("victim.txt"), "unchanged");
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(backup)));
    EXPECT_EQ(fs::status(backup).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(core::InspectDatabaseFile(backup, TestKey).state, core::DatabaseFileState::Valid);
    EXPECT_EQ(core::InspectDatabaseFile(backup, "").state, core::DatabaseFileState::Unreadable);
    core::TSqliteConnection copy(backup, 1000, TestKey);
    EXPECT_EQ(copy.GetTableString("SELECT Title FROM Questionnaire;"), "最后提交的问卷");
    // The schema's own three, the two of the marks, the one of the submission ids and those of the
    // web service's change counter.
    EXPECT_EQ(copy.GetTableInt("SELECT count(*) FROM sqlite_master WHERE type = 'trigger';"),
              database.Db().QueryInt("SELECT count(*) FROM sqlite_master WHERE type = 'trigger';"));
    EXPECT_EQ(copy.GetTableInt("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name NOT LIKE "
                               "'WebChange%';"),
              6);  // three, the two of the marks and the one of the submission ids
    EXPECT_EQ(copy.GetTableInt("SELECT seq FROM sqlite_sequence WHERE name = 'Questionnaire';"), 1);
    EXPECT_EQ(copy.JournalMode(), "delete") << "one self-contained file";
    EXPECT_FALSE(fs::exists(backup + ".part"));

    for (const std::string& own : {DatabasePath(), DatabasePath() + "-wal"}) {
        EXPECT_THROW(core::BackupDatabase(DatabasePath(), TestKey, own), std::runtime_error) << own;
    }
    EXPECT_EQ(database.Db().QueryInt("SELECT count(*) FROM Questionnaire;"), 1);
}

// A backup killed midway leaves its temporary file and never a file at the backup's name; the next
// backup, to any name, removes that file. A backup that fails removes its own.
TEST_F(DatabaseFilesTest, TheTemporaryFileOfAKilledOrFailedBackupIsRemoved) {
    // Enough rows for the copy to report progress on its way.
    ASSERT_TRUE(database.Db().ExecInTransaction(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
        "INSERT INTO UserLock (UserID, IP, CreateDate) SELECT i, '127.0.0.1', '' FROM n;"));
    const std::string killed = Path("Database/Questionnaire_20130305.bak");
    const pid_t child = fork();
    if (child == 0) {
        core::BackupDatabase(DatabasePath(), TestKey, killed, [] { raise(SIGKILL); });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy reports progress on its way";
    EXPECT_TRUE(fs::exists(killed + ".part"));
    EXPECT_FALSE(fs::exists(killed));

    const std::string next = Path("Questionnaire_20130306.bak");
    core::BackupDatabase(DatabasePath(), TestKey, next);
    EXPECT_FALSE(fs::exists(killed + ".part"));
    EXPECT_EQ(core::InspectDatabaseFile(next, TestKey).state, core::DatabaseFileState::Valid);

    // The rename onto a folder fails after the whole copy was written.
    fs::create_directories(Path("Database/taken.bak/inside"));
    EXPECT_THROW(core::BackupDatabase(DatabasePath(), TestKey, Path("Database/taken.bak")),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(Path("Database/taken.bak.part")));
}

TEST(DatabaseFileMove, AFileMovesOnlyWhenNoConnectionHoldsItAndTakesItsLoggedCommitsAlong) {
    testsupport::TempProgramFolder folder;
    const std::string path = folder.Folder() + "Database/Questionnaire.db";
    core::TLogFile log(folder.Folder() + "Log/");
    auto db = std::make_unique<core::TSqliteDB>(path, TestKey, log);
    db->Connection().Execute("CREATE TABLE T (N INTEGER);");
    ASSERT_TRUE(db->ExecInTransaction("INSERT INTO T VALUES (1);"));
    ASSERT_TRUE(db->ExecInTransaction("INSERT INTO T VALUES (2);"));

    const std::string moved = folder.Folder() + "Database/Questionnaire.bak";
    EXPECT_FALSE(core::MoveDatabaseFile(path, moved, TestKey)) << "the shared connection holds it";
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(moved));

    // The files a killed program leaves: the last commits only in the log.
    fs::create_directories(folder.Folder() + "Crash");
    const std::string crashed = folder.Folder() + "Crash/Questionnaire.db";
    fs::copy_file(path, crashed);
    fs::copy_file(path + "-wal", crashed + "-wal");
    const std::string safety = folder.Folder() + "Crash/Questionnaire.bak";
    folder.WriteFile("Crash/Questionnaire.bak-wal", "the log of an older file of that name");
    ASSERT_TRUE(core::MoveDatabaseFile(crashed, safety, TestKey));
    for (const std::string& left :
         {crashed, crashed + "-wal", crashed + "-shm", safety + "-wal", safety + "-shm"}) {
        EXPECT_FALSE(fs::exists(left)) << left;
    }
    EXPECT_EQ(Count(safety, "SELECT count(*) FROM T;"), 2);

    db.reset();
    EXPECT_TRUE(core::MoveDatabaseFile(path, moved, TestKey));
    EXPECT_EQ(Count(moved, "SELECT count(*) FROM T;"), 2);
}

}  // namespace

/*
 * Exercises TSqliteConnection against real SQLCipher files: opening, keying and encrypting, value
 * kinds read back through GetTable and ForEachRow, change stamps, error messages and codes, and
 * transactions with their TTransaction guards and savepoints. Files written through the connection
 * are checked from outside with the SQLCipher shell, both with and without the key. One test
 * shares a single connection between threads through TestDatabase to show that transactions never
 * interleave. Another checks that TSqliteDB turns failures into logged empty results. Each fixture
 * test gets its own TempProgramFolder member, as gtest builds a new fixture object per test.
 */
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/SqliteConnection.h"
#include "core/SqliteDB.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/TestDatabase.h"

using core::SqliteError;
using core::TSqliteConnection;
using testsupport::RunSqlcipherShell;
using testsupport::TempProgramFolder;
using testsupport::TestKey;

namespace {

// Runs the action and returns the what() text of any std::exception it throws, or "no error" when
// it returns normally, so a test can compare whole messages; exceptions not derived from
// std::exception pass through.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// Gives each test a database path inside a Data subfolder, which the first open has to create.
class SqliteConnectionTest : public ::testing::Test {
protected:
    // Folder() is joined directly to "Data/Test.db", so it must already end with a separator.
    std::string Path() const { return m_folder.Folder() + "Data/Test.db"; }
    TempProgramFolder m_folder;
};

}  // namespace

TEST_F(SqliteConnectionTest, CreatesMissingFolderAndEncryptsWithTheKey) {
    {
        // The second argument is the busy time-out; the busy test below shows that a smaller one
        // gives up sooner. Leaving this block closes the connection before the shell reads the
        // file.
        TSqliteConnection connection(Path(), 1000, TestKey);
        connection.Execute("CREATE TABLE T (Name TEXT);");
        // The Chinese text is bound as a parameter rather than written into the SQL text.
        connection.Execute("INSERT INTO T VALUES (?);", {std::string("单选")});
    }
    int status = 0;
    // Reading the value through hex() shows the bytes on disk rather than what the connection
    // converts back; per the message below, the expected hex is the GBK form of the inserted text.
    const std::string withKey = RunSqlcipherShell(Path(), TestKey, "SELECT hex(Name) FROM T;", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(withKey.find("B5A5D1A1"), std::string::npos) << "text must be stored as GBK bytes: " << withKey;
    // Without a key the shell cannot read the file at all, so the whole file is encrypted and not
    // just the values.
    const std::string withoutKey = RunSqlcipherShell(Path(), "", "SELECT count(*) FROM T;");
    EXPECT_NE(withoutKey.find("not a database"), std::string::npos) << withoutKey;
    // A wrong key already fails in the constructor, not at the first statement.
    EXPECT_THROW(TSqliteConnection(Path(), 1000, "wrong key"), SqliteError);
}

TEST_F(SqliteConnectionTest, WrongKeyNamesThePathInTheOpenError) {
    {
        TSqliteConnection connection(Path(), 1000, TestKey);
        connection.Execute("CREATE TABLE T (N INTEGER);");
    }
    // The connection is opened inside the lambda so that its constructor's exception reaches
    // ErrorOf.
    const std::string message = ErrorOf([&] { TSqliteConnection connection(Path(), 1000, "other"); });
    // rfind from position 0 matches only at the start, so this asserts that the message begins
    // with the quoted path, then " : ", then SQLite's text.
    EXPECT_EQ(message.rfind("Failed to open database \"" + Path() + "\" : ", 0), 0u) << message;
}

// A damaged encrypted file must be reported as damaged, not as a file with another key.
TEST_F(SqliteConnectionTest, DamagedEncryptedFileReportsTheDamage) {
    {
        TSqliteConnection connection(Path(), 1000, TestKey);
        // A hundred tables make the schema long enough that the file is larger than the 3000 bytes
        // it is cut to below.
        for (int i = 0; i < 100; ++i) {
            connection.Execute("CREATE TABLE T" + std::to_string(i) + " (A TEXT, B TEXT, C TEXT, D TEXT);");
        }
    }
    // Truncating keeps the right key but loses part of the schema, so the open must fail on the
    // content rather than on the key.
    std::filesystem::resize_file(Path(), 3000);
    const std::string message = ErrorOf([&] { TSqliteConnection connection(Path(), 1000, TestKey); });
    EXPECT_NE(message.find("malformed"), std::string::npos) << message;
    // A "not a database" text would make a damaged file look like a wrong key, so it must be
    // absent.
    EXPECT_EQ(message.find("not a database"), std::string::npos) << message;
}

// An open failure keeps SQLite's result codes beside its message, as a statement's failure does.
TEST_F(SqliteConnectionTest, OpenFailuresCarrySqlitesResultCodes) {
    {
        TSqliteConnection connection(Path(), 1000, TestKey);
        for (int i = 0; i < 100; ++i) {
            connection.Execute("CREATE TABLE T" + std::to_string(i) + " (A TEXT, B TEXT, C TEXT, D TEXT);");
        }
    }
    // Returns Code() of a thrown SqliteError, or -1 when nothing is thrown, so a missing failure
    // shows as a mismatch; other exception types escape the lambda.
    auto codeOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const SqliteError& error) {
            return error.Code();
        }
        return -1;
    };
    // A wrong key gives SQLITE_NOTADB, and the next line shows it is raised as SqliteKeyError,
    // which codeOf still catches as a SqliteError.
    EXPECT_EQ(codeOf([&] { TSqliteConnection connection(Path(), 1000, "other"); }), SQLITE_NOTADB);
    EXPECT_THROW(TSqliteConnection(Path(), 1000, "other"), core::SqliteKeyError);
    const std::string folderPath = m_folder.Folder() + "Data";
    // The Data folder exists after the first open, and SQLite cannot open a folder as a database
    // file.
    EXPECT_EQ(codeOf([&] { TSqliteConnection connection(folderPath, 1000, TestKey); }), SQLITE_CANTOPEN);
    std::filesystem::resize_file(Path(), 3000);
    // Code() may hold an extended code here; masking with 0xFF keeps its primary part, e.g.
    // SQLITE_CORRUPT_VTAB, 267, masks to 11, SQLITE_CORRUPT.
    EXPECT_EQ(codeOf([&] { TSqliteConnection connection(Path(), 1000, TestKey); }) & 0xFF, SQLITE_CORRUPT);
}

// The busy and full checks read the primary code, also out of an extended one.
TEST(SqliteErrorTest, BusyAndFullAreToldByTheirCodes) {
    EXPECT_TRUE(SqliteError("", SQLITE_BUSY).IsBusy());
    // SQLITE_LOCKED counts as busy too, here given with its extended form as the second argument.
    EXPECT_TRUE(SqliteError("", SQLITE_LOCKED, SQLITE_LOCKED_SHAREDCACHE).IsBusy());
    EXPECT_TRUE(SqliteError("", SQLITE_FULL).IsFull());
    EXPECT_FALSE(SqliteError("", SQLITE_FULL).IsBusy());
    // An error built from a message alone carries no SQLite code, so it is neither busy nor full.
    EXPECT_FALSE(SqliteError("ours").IsBusy());
    EXPECT_FALSE(SqliteError("ours").IsFull());
    // A given extended code is returned as is; without one, ExtendedCode falls back to the primary
    // code, as the next line shows.
    EXPECT_EQ(SqliteError("", SQLITE_IOERR, SQLITE_IOERR_WRITE).ExtendedCode(), SQLITE_IOERR_WRITE);
    EXPECT_EQ(SqliteError("", SQLITE_IOERR).ExtendedCode(), SQLITE_IOERR);
}

TEST_F(SqliteConnectionTest, PlainDatabaseOpenedWithKeyBecomesEncrypted) {
    {
        // An empty key opens the file unencrypted.
        TSqliteConnection plain(Path(), 1000, "");
        plain.Execute("CREATE TABLE T (N INTEGER);");
        plain.Execute("INSERT INTO T VALUES (42);");
    }
    {
        TSqliteConnection keyed(Path(), 1000, TestKey);
        // The keyed open still reads the rows written without a key.
        EXPECT_EQ(keyed.GetTableInt("SELECT N FROM T;"), 42);
    }
    // Afterwards the shell fails without the key and finds the row with it, so the file was
    // encrypted in place with its rows kept.
    EXPECT_NE(RunSqlcipherShell(Path(), "", "SELECT count(*) FROM T;").find("not a database"),
              std::string::npos);
    EXPECT_NE(RunSqlcipherShell(Path(), TestKey, "SELECT N FROM T;").find("42"), std::string::npos);
}

TEST_F(SqliteConnectionTest, ValueKindsFollowTheDeclaredTypes) {
    TSqliteConnection connection(Path(), 1000, TestKey);
    // The declared types show each mapping: INTEGER and BOOLEAN read as Integer; FLOAT, NUMERIC,
    // REAL and DOUBLE as Float; VARCHAR and DATE as Text; BLOB as Blob.
    connection.Execute(
        "CREATE TABLE T (I INTEGER, B BOOLEAN, F FLOAT, N NUMERIC, R REAL, D DOUBLE, V VARCHAR(20), X DATE, "
        "L BLOB);");
    // 5 goes into a FLOAT column to check how whole numbers print, and x'00FF' is a two-byte blob
    // holding a zero byte.
    connection.Execute("INSERT INTO T VALUES (7, 1, 5, 2.5, 0.1, 1e21, '中文', '2013-01-05', x'00FF');");
    connection.Execute("INSERT INTO T VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);");
    // SELECT * gives nine columns, and the subquery count and I * 2, which have no declared type,
    // make eleven, matching the expected array.
    auto table = connection.GetTable("SELECT *, (SELECT count(*) FROM T) AS Total, I * 2 FROM T;");
    using core::ValueKind;
    const ValueKind expected[] = {ValueKind::Integer, ValueKind::Integer, ValueKind::Float,  ValueKind::Float,
                                  ValueKind::Float,   ValueKind::Float,   ValueKind::Text,   ValueKind::Text,
                                  ValueKind::Blob,    ValueKind::Integer, ValueKind::Integer};
    for (int i = 0; i < table->ColumnCount(); ++i) {
        EXPECT_EQ(table->ColumnKind(i), expected[i]) << table->ColumnName(i);
    }
    // The lower-case "f" finds column F, so field names match without regard to case; the whole
    // number 5 in a Float column prints as "5" with no decimal part.
    EXPECT_EQ(table->FieldAsString("f"), "5");
    EXPECT_EQ(table->FieldAsString("N"), "2.5");
    EXPECT_EQ(table->FieldAsString("R"), "0.1");
    EXPECT_EQ(table->FieldAsDouble("I"), 7.0);
    EXPECT_EQ(table->FieldAsString("V"), "中文");
    // The blob comes back byte for byte, embedded zero included, so the expected string is built
    // with an explicit length.
    EXPECT_EQ(table->FieldAsString("L"), std::string("\0\xFF", 2));
    table->Next();
    // On the all-NULL second row, text reads as empty and numbers as 0 instead of failing.
    EXPECT_TRUE(table->FieldIsNull("I"));
    EXPECT_EQ(table->FieldAsString("V"), "");
    EXPECT_EQ(table->FieldAsInteger("F"), 0);
    table->Next();
    EXPECT_TRUE(table->Eof());
    // Past the last row, reading any field throws rather than returning empty values.
    EXPECT_EQ(ErrorOf([&] { table->FieldAsString(0); }), "Table is at End of File");
}

TEST_F(SqliteConnectionTest, StreamedRowsGiveTextAsUtf8AndNullAsEmpty) {
    TSqliteConnection connection(Path(), 1000, TestKey);
    connection.Execute("CREATE TABLE T (I INTEGER, V TEXT);");
    // The backtick and comma check that values come back unchanged, not split or quoted.
    connection.Execute("INSERT INTO T VALUES (1, 'A`B,C'), (2, '甲`乙'), (NULL, NULL);");
    std::vector<std::string> rows;
    connection.ForEachRow("SELECT I, V FROM T WHERE I IS NULL OR I >= ? ORDER BY I", {std::int64_t{1}},
                          [&](core::TSqliteRow& row) {
                              rows.push_back((row.IsNull(0) ? "null" : std::to_string(row.Integer(0))) + "=" +
                                             std::string(row.Text(1)));
                          });
    EXPECT_EQ(rows, (std::vector<std::string>{"null=", "1=A`B,C", "2=甲`乙"}));
    // An unknown column fails when the statement is prepared and surfaces as SqliteError without
    // calling the callback.
    EXPECT_THROW(connection.ForEachRow("SELECT Missing FROM T", {}, [](core::TSqliteRow&) {}), SqliteError);
}

TEST_F(SqliteConnectionTest, ChangeStampMovesOnEveryWriteByAnyConnection) {
    TSqliteConnection connection(Path(), 1000, TestKey);
    connection.Execute("CREATE TABLE T (V TEXT);");
    // ChangeStamp is compared as a whole value: reads must leave it equal, and writes must change
    // it.
    const core::TChangeStamp start = connection.ChangeStamp();
    connection.GetTable("SELECT * FROM T;");
    EXPECT_EQ(connection.ChangeStamp(), start) << "a read is no change";
    connection.Execute("INSERT INTO T VALUES ('own');");
    const core::TChangeStamp afterOwnWrite = connection.ChangeStamp();
    EXPECT_NE(afterOwnWrite, start);
    {
        // The write comes from a second connection to the same file, so the stamp must also follow
        // changes made outside this connection.
        TSqliteConnection other(Path(), 1000, TestKey);
        other.Execute("UPDATE T SET V = 'other';");
    }
    const core::TChangeStamp afterOtherWrite = connection.ChangeStamp();
    EXPECT_NE(afterOtherWrite, afterOwnWrite);
    // A connection opened again on the file (as after a restore) never repeats an earlier stamp.
    TSqliteConnection reopened(Path(), 1000, TestKey);
    // Only the connection part is compared: a new connection's value differs from the earlier
    // stamp's, so a stamp kept from before a reopen cannot match.
    EXPECT_NE(reopened.ChangeStamp().connection, afterOtherWrite.connection);
}

TEST_F(SqliteConnectionTest, FieldLookupErrors) {
    TSqliteConnection connection(Path(), 1000, TestKey);
    connection.Execute("CREATE TABLE T (N INTEGER);");
    auto empty = connection.GetTable("SELECT N FROM T;");
    // An empty result has its own message, so a lookup on no rows can be told apart from a
    // misspelt name.
    EXPECT_EQ(ErrorOf([&] { empty->FieldIndex("N"); }), "Field N Not found. Empty dataset");
    connection.Execute("INSERT INTO T VALUES (1);");
    auto one = connection.GetTable("SELECT N FROM T;");
    // The lookup ignores case: "n" finds column N at index 0.
    EXPECT_EQ(one->FieldIndex("n"), 0);
    EXPECT_EQ(ErrorOf([&] { one->FieldIndex("M"); }), "Field not found in dataset: M");
}

TEST_F(SqliteConnectionTest, ExecuteErrorsCarryTheStatementAndSqliteMessage) {
    TSqliteConnection connection(Path(), 1000, TestKey);
    // The message quotes the failed statement and carries SQLite's own error text, both checked
    // below.
    const std::string message = ErrorOf([&] { connection.Execute("DELETE FROM Missing;"); });
    EXPECT_NE(message.find("\"DELETE FROM Missing;\""), std::string::npos) << message;
    EXPECT_NE(message.find("no such table: Missing"), std::string::npos) << message;
    // A query with no rows gives 0 and the empty string rather than an error.
    EXPECT_EQ(connection.GetTableInt("SELECT 1 WHERE 0;"), 0);
    EXPECT_EQ(connection.GetTableString("SELECT 1 WHERE 0;"), "");
}

TEST_F(SqliteConnectionTest, SecondBeginFailsAndLeavesTheTransactionAlone) {
    TSqliteConnection connection(Path(), 1000, TestKey);
    connection.Execute("CREATE TABLE T (N INTEGER);");
    connection.BeginTransaction();
    connection.Execute("INSERT INTO T VALUES (1);");
    // The refused second begin changes nothing, so the first transaction stays open with its
    // insert, and the commit below keeps the row.
    EXPECT_EQ(ErrorOf([&] { connection.BeginTransaction(); }), "Transaction already open");
    EXPECT_TRUE(connection.InTransaction());
    connection.Commit();
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(connection.GetTableInt("SELECT count(*) FROM T;"), 1);
}

TEST_F(SqliteConnectionTest, TransactionGuardRollsBackWithoutCommit) {
    // A named request lock is given here; the thread at the end shows it is free again once the
    // guard has ended.
    TSqliteConnection connection(Path(), 1000, TestKey, core::RequestLockName);
    connection.Execute("CREATE TABLE T (N INTEGER);");
    try {
        // The throw ends the guard without Commit, so its destructor must roll the insert back.
        core::TTransaction transaction(connection);
        connection.Execute("INSERT INTO T VALUES (1);");
        throw std::runtime_error("fails half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(connection.GetTableInt("SELECT count(*) FROM T;"), 0);
    // The lock was released: another thread can take it at once.
    std::thread other([&] { EXPECT_EQ(connection.GetTableInt("SELECT count(*) FROM T;"), 0); });
    other.join();
}

// A guard inside an open transaction is a savepoint of it: its rollback takes back its own rows
// only, its commit leaves the outer transaction to decide.
TEST_F(SqliteConnectionTest, NestedGuardsAreSavepointsOfTheOuterTransaction) {
    // Each case says which of the three nested guards commit and which rows must remain: 1 is the
    // outer guard's, 2 the middle's and 3 the inner's.
    struct Case {
        bool innerCommits;
        bool middleCommits;
        bool outerCommits;
        std::vector<std::int64_t> kept;
    };
    // E.g. {true, false, true, {1}}: inner releases its savepoint into middle, middle rolls back
    // and so removes 2 and 3 together, and outer commits 1 alone; when outer does not commit,
    // every row goes.
    const std::vector<Case> cases = {
        {true, true, true, {1, 2, 3}}, {false, true, true, {1, 2}}, {true, false, true, {1}},
        {false, false, true, {1}},     {true, true, false, {}},
    };
    for (const Case& c : cases) {
        // Each case opens a new connection on the same file, and dropping and recreating T gives
        // it an empty table.
        TSqliteConnection connection(Path(), 1000, TestKey, core::RequestLockName);
        connection.Execute("DROP TABLE IF EXISTS T;");
        connection.Execute("CREATE TABLE T (N INTEGER);");
        {
            core::TTransaction outer(connection, core::TransactionMode::Immediate);
            connection.Execute("INSERT INTO T VALUES (1);");
            {
                // Immediate is asked for inside the open transaction; as a nested guard it still
                // becomes a savepoint, and the transaction stays open as checked below.
                core::TTransaction middle(connection, core::TransactionMode::Immediate);
                connection.Execute("INSERT INTO T VALUES (2);");
                {
                    core::TTransaction inner(connection);
                    connection.Execute("INSERT INTO T VALUES (3);");
                    if (c.innerCommits) {
                        inner.Commit();
                    }
                }
                EXPECT_TRUE(connection.InTransaction());
                if (c.middleCommits) {
                    middle.Commit();
                }
            }
            EXPECT_TRUE(connection.InTransaction());
            if (c.outerCommits) {
                outer.Commit();
            }
        }
        EXPECT_FALSE(connection.InTransaction());
        std::vector<std::int64_t> kept;
        // Rows are read in order of N, so the comparison with the expected vector does not depend
        // on insert order.
        for (auto rows = connection.GetTable("SELECT N FROM T ORDER BY N;"); !rows->Eof(); rows->Next()) {
            kept.push_back(rows->FieldAsInteger(0));
        }
        // The streamed flags name the failing case.
        EXPECT_EQ(kept, c.kept) << c.innerCommits << c.middleCommits << c.outerCommits;
    }
}

// The open transaction may be one begun without a guard (the group commit begins its own).
TEST_F(SqliteConnectionTest, GuardInsideAnUnguardedTransactionLeavesItOpen) {
    TSqliteConnection connection(Path(), 1000, TestKey);
    connection.Execute("CREATE TABLE T (N INTEGER);");
    // The transaction is begun by raw SQL, so no guard owns it.
    connection.Execute("BEGIN IMMEDIATE;");
    {
        core::TTransaction guard(connection);
        connection.Execute("INSERT INTO T VALUES (1);");
        // This commit only ends the guard's savepoint; the ROLLBACK below then removes the row,
        // proving nothing reached the file.
        guard.Commit();
    }
    EXPECT_TRUE(connection.TransactionActive());
    connection.Execute("ROLLBACK;");
    EXPECT_EQ(connection.GetTableInt("SELECT count(*) FROM T;"), 0);
}

TEST_F(SqliteConnectionTest, BusyFileWaitsForTheTimeOutThenFails) {
    TSqliteConnection first(Path(), 1000, TestKey);
    first.Execute("CREATE TABLE T (N INTEGER);");
    // The second connection waits 100 for the lock instead of 1000, so the failure below comes
    // quickly.
    TSqliteConnection second(Path(), 100, TestKey);
    // EXCLUSIVE keeps even readers out, so the second connection's read must time out.
    first.Execute("BEGIN EXCLUSIVE;");
    EXPECT_THROW(second.GetTable("SELECT * FROM T;"), SqliteError);
    first.Execute("COMMIT;");
    // Once the lock is released, the same read goes through, showing that the failure came from
    // the lock.
    EXPECT_NO_THROW(second.GetTable("SELECT * FROM T;"));
}

// Each thread writes its id twice inside one transaction and checks that nothing of another
// thread came between; without the request lock the shared connection's one transaction would mix.
TEST(SqliteSharedConnection, ConcurrentTransactionsNeverInterleave) {
    // TestDatabase gives one connection that every thread uses at once.
    testsupport::TestDatabase database;
    core::TSqliteConnection& connection = database.Db().Connection();
    // AUTOINCREMENT numbers rows from 1 and never reuses a Seq, so each transaction's pair sits at
    // an odd Seq and the one after it.
    connection.Execute("CREATE TABLE Trace (Seq INTEGER PRIMARY KEY AUTOINCREMENT, Thread INTEGER);");
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // t is captured by value so each thread writes its own id; everything else is shared by
        // reference.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                try {
                    core::TTransaction transaction(connection);
                    connection.Execute("INSERT INTO Trace (Thread) VALUES (?);", {std::int64_t{t}});
                    // LastInsertRowId belongs to the shared connection, so another thread's insert
                    // between the two would make the second id differ from first + 1.
                    const std::int64_t first = connection.LastInsertRowId();
                    // Yielding between the inserts gives other threads the chance to interleave if
                    // the lock did not hold them off.
                    std::this_thread::yield();
                    connection.Execute("INSERT INTO Trace (Thread) VALUES (?);", {std::int64_t{t}});
                    if (connection.LastInsertRowId() != first + 1) {
                        ++failures;
                    }
                    transaction.Commit();
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    }
    // The main thread reads meanwhile, as the statistics windows do.
    for (int i = 0; i < 50; ++i) {
        // A read from outside the transactions must never see one insert of a pair without the
        // other, so the count stays even.
        EXPECT_EQ(database.Db().QueryInt("SELECT count(*) % 2 FROM Trace;"), 0);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // 6 threads × 40 rounds × 2 rows = 480 rows when no round failed.
    EXPECT_EQ(database.Db().QueryInt("SELECT count(*) FROM Trace;"), 6 * 40 * 2);
    // Joins each odd Seq with the row after it; a pair written by two threads would be counted.
    EXPECT_EQ(database.Db().QueryInt(
                  "SELECT count(*) FROM Trace a JOIN Trace b ON b.Seq = a.Seq + 1 WHERE a.Seq % 2 = 1 AND "
                  "a.Thread <> b.Thread;"),
              0);
}

TEST(SqliteDB, OperationsLogErrorsAndReturnEmptyResults) {
    testsupport::TestDatabase database;
    core::TSqliteDB& db = database.Db();
    // A valid query with no rows returns 0 and logs nothing.
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM Category WHERE 0;"), 0);
    // Each of the four failing calls here returns an empty value: 0, "", nullptr or false.
    EXPECT_EQ(db.QueryInt("SELECT nonsense FROM Nowhere;"), 0);
    EXPECT_EQ(db.QueryString("SELECT nonsense FROM Nowhere;"), "");
    EXPECT_EQ(db.Query("SELECT nonsense FROM Nowhere;"), nullptr);
    EXPECT_FALSE(db.ExecInTransaction("INSERT INTO Nowhere VALUES (1);"));
    // The failed ExecInTransaction leaves no transaction open behind it.
    EXPECT_FALSE(db.Connection().InTransaction());
    EXPECT_TRUE(
        db.ExecInTransaction("INSERT INTO Category (ParentID, Name) VALUES (0, ?);", {std::string("x")}));
    const std::string log = database.LogText();
    // Counts each occurrence of SQLite's message in the log; the four failing calls above must
    // give exactly four.
    size_t lines = 0;
    for (size_t at = log.find("no such table: Nowhere"); at != std::string::npos;
         at = log.find("no such table: Nowhere", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 4u) << log;
    // TestKey must not appear anywhere in the log, open and error messages included.
    EXPECT_EQ(log.find(TestKey), std::string::npos) << "the key must never be logged";
}

// Another process (a service taking posts) commits between the first read and the first write of
// a one-shot command's transaction: on the write-ahead log a deferred transaction is then refused
// at its write, an immediate one held the write lock from its start and goes through.
TEST_F(SqliteConnectionTest, AnImmediateTransactionIsNotRefusedByACommitBetweenItsReadAndItsWrite) {
    TSqliteConnection command(Path(), 1000, TestKey);
    command.GetTableString("PRAGMA journal_mode=WAL;");
    command.Execute("CREATE TABLE T (N INTEGER);");
    // The service waits only 50, so its blocked insert in the immediate round fails quickly and is
    // caught.
    TSqliteConnection service(Path(), 50, TestKey);
    auto readThenWrite = [&](core::TransactionMode mode) {
        core::TTransaction transaction(command, mode);
        // The read takes the deferred transaction's snapshot before the service writes.
        command.GetTableInt("SELECT count(*) FROM T;");
        try {
            // In deferred mode nothing holds the write lock yet, so this insert commits; in
            // immediate mode it waits and fails.
            service.Execute("INSERT INTO T VALUES (1);");
        } catch (const SqliteError&) {
            // Waits for the command's write lock, as a post does.
        }
        // In deferred mode this write is refused because its snapshot is older than the service's
        // commit; the exception leaves the lambda and the guard rolls back.
        command.Execute("INSERT INTO T VALUES (2);");
        transaction.Commit();
    };
    EXPECT_THROW(readThenWrite(core::TransactionMode::Deferred), SqliteError);
    EXPECT_NO_THROW(readThenWrite(core::TransactionMode::Immediate));
    // Only the immediate round's row 2 was committed; the deferred round's was rolled back.
    EXPECT_EQ(command.GetTableInt("SELECT count(*) FROM T WHERE N = 2;"), 1);
}

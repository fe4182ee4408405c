/*
 * Checks the encrypted database a fresh TestDatabase creates (tables, triggers and GBK seed text,
 * seen through the SQLCipher shell), its delete triggers, and the start-up checks
 * CheckDatabaseFile and CheckDatabaseVersion. FakeAdminPrompt stands in for the administrator:
 * each message goes into shown, each yes/no question takes the next answer given with AnswerNext,
 * and the progress settings it received can be read afterwards. MakeVersion rewrites the version
 * row of a fresh database to act as an older or unknown version. The tests then check the
 * StartDecision returned, the messages in order and the files left on disk, reopening them with
 * separate connections. AddDemoQuestionnaire is checked on an empty database.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/DatabaseSchema.h"
#include "core/DemoQuestionnaire.h"
#include "core/Gbk.h"
#include "tests/support/FakeAdminPrompt.h"
#include "tests/support/TestDatabase.h"

using core::MessageKind;
using core::StartDecision;
using testsupport::FakeAdminPrompt;
using testsupport::RunSqlcipherShell;
using testsupport::TestDatabase;
using testsupport::TestKey;

namespace fs = std::filesystem;

namespace {

// UpdateQuestion is the first prompt for a 1.0 database; RebuildQuestion is the second prompt for
// a version the program does not know, such as 0.9 or 2.0.
const char* const UpdateQuestion = "数据库 Questionnaire.db 需要更新，是否继续？";
const char* const RebuildQuestion = "测验数据库需要重新生成，是否继续？";

// Turns the fresh database into one of an older version by rewriting its version row (and, for
// 1.0, dropping the column that 1.1 added).
void MakeVersion(core::TSqliteDB& db, const std::string& main, const std::string& sub) {
    // The version row is rewritten in place, and the rest of the schema stays that of the current
    // version.
    auto& connection = db.Connection();
    connection.Execute("UPDATE DBVersion SET MainVersion = ?, SubVersion = ?;", {main, sub});
    // Only the exact pair "1","0" reshapes User. Its rows are copied through UserOld into a
    // four-column table without Permission, and the User trigger is dropped first. Any other pair
    // changes just the row.
    if (main == "1" && sub == "0") {
        connection.ExecuteScript(
            "CREATE TABLE UserOld AS SELECT UserID, Username, Password, CreateDate FROM User;"
            "DROP TRIGGER DeleteUser; DROP TABLE User;"
            "CREATE TABLE User (UserID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Username NVARCHAR(20) NOT "
            "NULL,"
            " Password NVARCHAR(20) NULL, CreateDate DATE NOT NULL);"
            "INSERT INTO User SELECT * FROM UserOld; DROP TABLE UserOld;");
    }
}

// Joins every shown text, one per line, so a failed assertion prints the whole dialogue.
std::string Questions(const FakeAdminPrompt& prompt) {
    std::string all;
    for (const auto& shown : prompt.shown) {
        all += shown.text + "\n";
    }
    return all;
}

}  // namespace

TEST(DatabaseSchema, NewDatabaseSeenFromOutsideHasSchemaSeedRowsAndGbkText) {
    TestDatabase database;
    const std::string path = database.Location().path;
    // find, not equality, is used because the shell's output may carry more than the query's
    // value.
    const std::string tables = RunSqlcipherShell(
        path, TestKey,
        "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type='table' "
        "AND name NOT LIKE 'sqlite_%' ORDER BY name);");
    EXPECT_NE(
        tables.find(
            "Attachment,AttachmentType,Category,DBVersion,JoinUser,PostSubmission,Question,QuestionPart,"
            "QuestionType,"
            "Questionnaire,Topic,TopicType,User,UserEvaluation,UserLock"),
        std::string::npos)
        << tables;
    const std::string triggers = RunSqlcipherShell(path, TestKey,
                                                   "SELECT group_concat(name, ',') FROM (SELECT name FROM "
                                                   "sqlite_master WHERE type='trigger' ORDER BY name);");
    EXPECT_NE(triggers.find("DeleteQuestionnaire,DeleteTopic,DeleteUser"), std::string::npos) << triggers;
    // hex(Name) compares the stored bytes, so the test checks GBK encoding rather than how the
    // shell shows the text.
    const std::string seeds = RunSqlcipherShell(
        path, TestKey,
        "SELECT group_concat(QuestionTypeID || '=' || hex(Name), ',') FROM QuestionType;"
        "SELECT group_concat(Name, ',') FROM AttachmentType;"
        "SELECT group_concat(TopicTypeID || '=' || hex(Name), ',') FROM TopicType;"
        "SELECT group_concat(CategoryID || ':' || ParentID || '=' || hex(Name), ',') FROM Category;"
        "SELECT Name || ' ' || MainVersion || '.' || SubVersion FROM DBVersion;");
    // 单选 多选 特殊单选 / 匿名 验证 / 调查 测试 as GBK bytes.
    EXPECT_NE(seeds.find("1=B5A5D1A1,2=B6E0D1A1,3=CCD8CAE2B5A5D1A1"), std::string::npos) << seeds;
    // AttachmentType names are plain ASCII, so they are compared as text.
    EXPECT_NE(seeds.find("Topic,Questionnaire,Question,Answer,User,Evaluate,Other"), std::string::npos)
        << seeds;
    EXPECT_NE(seeds.find("1=C4E4C3FB,2=D1E9D6A4"), std::string::npos) << seeds;
    EXPECT_NE(seeds.find("1:0=B5F7B2E9,2:0=B2E2CAD4"), std::string::npos) << seeds;
    // The version row names the schema Questionnaire at 1.1, the version the upgrade tests expect
    // after upgrading or rebuilding.
    EXPECT_NE(seeds.find("Questionnaire 1.1"), std::string::npos) << seeds;
    // Without a key the shell cannot read the file and reports "not a database", which shows the
    // file is encrypted.
    EXPECT_NE(RunSqlcipherShell(path, "", "SELECT count(*) FROM Topic;").find("not a database"),
              std::string::npos);
}

TEST(DatabaseSchema, DeletingAQuestionnaireRemovesItsTopicsParticipationsAndEvaluations) {
    TestDatabase database;
    auto& c = database.Db().Connection();
    // Questionnaire 1 owns topics 10 and 11, participations 1 and 2 on them, and their
    // evaluations; questionnaire 2 owns topic 20, participation 3 and its evaluation. One delete
    // must cascade from questionnaire to topic to participation to evaluation.
    c.ExecuteScript(
        "INSERT INTO Questionnaire (QuestionnaireID, CategoryID, Title, CreateDate) VALUES (1, 1, 'Q1', ''), "
        "(2, 1, 'Q2', '');"
        "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
        "Title, SNo) "
        "VALUES (1, 1, 0, 0, 0, 'a', 1), (2, 1, 0, 0, 0, 'b', 1);"
        "INSERT INTO QuestionPart (QuestionnaireID, Title) VALUES (1, 'p'), (2, 'p');"
        "INSERT INTO Topic (TopicID, TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, "
        "Title, "
        "CreateDate, Active) VALUES (10, 1, 1, 0, 0, 0, 't', '', 1), (11, 1, 1, 0, 0, 0, 't', '', 1), "
        "(20, 1, 2, 0, 0, 0, 't', '', 1);"
        "INSERT INTO JoinUser (JoinUserID, TopicID, UserID) VALUES (1, 10, 0), (2, 11, 5), (3, 20, 5);"
        "INSERT INTO UserEvaluation (JoinUserID, CreateDate) VALUES (1, ''), (2, ''), (3, '');"
        "DELETE FROM Questionnaire WHERE QuestionnaireID = 1;");
    EXPECT_EQ(c.GetTableString("SELECT group_concat(QuestionnaireID) FROM Question;"), "2");
    EXPECT_EQ(c.GetTableString("SELECT group_concat(QuestionnaireID) FROM QuestionPart;"), "2");
    EXPECT_EQ(c.GetTableString("SELECT group_concat(TopicID) FROM Topic;"), "20");
    EXPECT_EQ(c.GetTableString("SELECT group_concat(JoinUserID) FROM JoinUser;"), "3");
    EXPECT_EQ(c.GetTableString("SELECT group_concat(JoinUserID) FROM UserEvaluation;"), "3");
}

TEST(DatabaseSchema, DeletingAUserKeepsAnonymousParticipations) {
    TestDatabase database;
    auto& c = database.Db().Connection();
    // Participation 1 is anonymous (UserID 0), 2 belongs to user 5 and 3 to user 6. Deleting user
    // 5 removes only participation 2 and its evaluation, leaving "1,3" in both tables.
    c.ExecuteScript(
        "INSERT INTO User (UserID, Username, CreateDate) VALUES (5, 'u', ''), (6, 'v', '');"
        "INSERT INTO JoinUser (JoinUserID, TopicID, UserID) VALUES (1, 10, 0), (2, 10, 5), (3, 10, 6);"
        "INSERT INTO UserEvaluation (JoinUserID, CreateDate) VALUES (1, ''), (2, ''), (3, '');"
        "DELETE FROM User WHERE UserID = 5;");
    EXPECT_EQ(c.GetTableString("SELECT group_concat(JoinUserID) FROM JoinUser;"), "1,3");
    EXPECT_EQ(c.GetTableString("SELECT group_concat(JoinUserID) FROM UserEvaluation;"), "1,3");
}

TEST(DatabaseVersion, CurrentDatabaseIsLeftAloneButGainsMissingIndexes) {
    TestDatabase database;
    database.Db().Connection().Execute("DROP INDEX IX_Question_Questionnaire;");
    FakeAdminPrompt prompt;
    // A current database gets no question and the start goes on, yet the dropped index is created
    // again, bringing the IX_ count back to 6.
    EXPECT_EQ(core::CheckDatabaseVersion(database.Db(), database.Location(), prompt),
              StartDecision::Continue);
    EXPECT_TRUE(prompt.shown.empty()) << Questions(prompt);
    EXPECT_EQ(database.Db().QueryInt(
                  "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'IX_%';"),
              6);
}

TEST(DatabaseVersion, EarlierEvaluationIndexGivesWayToTheOneWithTheScore) {
    TestDatabase database;
    auto& connection = database.Db().Connection();
    connection.ExecuteScript(
        "DROP INDEX IX_UserEvaluation_JoinUserScore;"
        "CREATE INDEX IX_UserEvaluation_JoinUser ON UserEvaluation (JoinUserID);");
    FakeAdminPrompt prompt;
    EXPECT_EQ(core::CheckDatabaseVersion(database.Db(), database.Location(), prompt),
              StartDecision::Continue);
    // The older single-column index is dropped and the one with the score added, leaving just one
    // index on UserEvaluation.
    EXPECT_EQ(connection.GetTableString("SELECT group_concat(name) FROM sqlite_master WHERE type = 'index' "
                                        "AND tbl_name = 'UserEvaluation';"),
              "IX_UserEvaluation_JoinUserScore");
}

TEST(DatabaseVersion, IndexesThatCannotBeWrittenAreLoggedAndTheStartGoesOn) {
    TestDatabase database;
    database.Db().Connection().Execute("DROP INDEX IX_Question_Questionnaire;");
    // Another connection holding the write lock makes the index creation fail, as a read-only disk would.
    core::TSqliteConnection writer(database.Location().path, 100, TestKey);
    // BEGIN IMMEDIATE takes the write lock, so the check's index creation fails.
    writer.Execute("BEGIN IMMEDIATE;");
    FakeAdminPrompt prompt;
    EXPECT_EQ(core::CheckDatabaseVersion(database.Db(), database.Location(), prompt),
              StartDecision::Continue);
    EXPECT_TRUE(prompt.shown.empty()) << Questions(prompt);
    // The failure is only logged, naming the index, and never shown to the administrator.
    EXPECT_NE(database.LogText().find("IX_"), std::string::npos) << database.LogText();
    // Releases the lock before the fixture tears down.
    writer.Execute("ROLLBACK;");
}

TEST(DatabaseVersion, Version10IsUpgradedWhenTheAdministratorAgrees) {
    TestDatabase database;
    // User 'a' exists before the table is reshaped and 'b' is added after it, so both rows lack
    // Permission when the upgrade runs; "a0,b0" shows each gained a Permission of 0.
    database.Db().Connection().Execute("INSERT INTO User (Username, CreateDate) VALUES ('a', '');");
    MakeVersion(database.Db(), "1", "0");
    database.Db().Connection().Execute("INSERT INTO User (Username, CreateDate) VALUES ('b', '');");
    FakeAdminPrompt prompt;
    // A single yes, the answer to UpdateQuestion.
    prompt.AnswerNext(true);
    // Even a successful upgrade ends the program; the second message asks for a restart.
    EXPECT_EQ(core::CheckDatabaseVersion(database.Db(), database.Location(), prompt),
              StartDecision::EndProgram);
    ASSERT_EQ(prompt.shown.size(), 2u) << Questions(prompt);
    EXPECT_EQ(prompt.shown[0].text, UpdateQuestion);
    EXPECT_EQ(prompt.shown[1].text, "数据库升级成功，请重新启动程序。");
    core::TSqliteConnection reopened(database.Location().path, 1000, TestKey);
    EXPECT_EQ(reopened.GetTableString("SELECT group_concat(Username || Permission) FROM User;"), "a0,b0");
    EXPECT_EQ(core::ReadDatabaseVersion(reopened), "1.1");
}

TEST(DatabaseVersion, RefusedUpdateEndsWithoutChange) {
    TestDatabase database;
    MakeVersion(database.Db(), "1", "0");
    FakeAdminPrompt prompt;
    // Refusing the update leaves the version at 1.0 and creates no Questionnaire.bak.
    prompt.AnswerNext(false);
    EXPECT_EQ(core::CheckDatabaseVersion(database.Db(), database.Location(), prompt),
              StartDecision::EndProgram);
    EXPECT_EQ(core::ReadDatabaseVersion(database.Db().Connection()), "1.0");
    EXPECT_FALSE(database.Folder().Exists("Database/Questionnaire.bak"));
}

TEST(DatabaseVersion, UnknownVersionIsRebuiltAfterMovingTheOldFileAside) {
    TestDatabase database;
    MakeVersion(database.Db(), "0", "9");
    database.Db().Connection().Execute("INSERT INTO Category (ParentID, Name) VALUES (0, 'mine');");
    // A text file in the backup's place must be replaced; opening the backup as a database below
    // shows it was.
    database.Folder().WriteFile("Database/Questionnaire.bak", "an older safety copy");
    FakeAdminPrompt prompt;
    prompt.AnswerNext(true);
    // The first yes answers shown[0] and the second answers RebuildQuestion at shown[1].
    prompt.AnswerNext(true);
    EXPECT_EQ(core::CheckDatabaseVersion(database.Db(), database.Location(), prompt),
              StartDecision::EndProgram);
    ASSERT_EQ(prompt.shown.size(), 3u) << Questions(prompt);
    EXPECT_EQ(prompt.shown[1].text, RebuildQuestion);
    EXPECT_EQ(prompt.shown[1].kind, MessageKind::Warning);
    EXPECT_EQ(prompt.shown[2].text, "数据库重新生成成功，请重新启动程序。");
    // The prompt's progress bar was given a maximum of 3 and is hidden again once the rebuild is
    // done.
    EXPECT_EQ(prompt.progressMaximum, 3);
    EXPECT_FALSE(prompt.progressVisible);
    core::TSqliteConnection rebuilt(database.Location().path, 1000, TestKey);
    EXPECT_EQ(core::ReadDatabaseVersion(rebuilt), "1.1");
    // The rebuilt file holds only the two seed categories. The old file, with 'mine' as its third
    // row, now sits at backupPath.
    EXPECT_EQ(rebuilt.GetTableInt("SELECT count(*) FROM Category;"), 2);
    core::TSqliteConnection backup(database.Location().backupPath, 1000, TestKey);
    EXPECT_EQ(backup.GetTableInt("SELECT count(*) FROM Category;"), 3);
}

TEST(DatabaseVersion, DeclinedRebuildAndRefusedRenameLeaveTheDatabase) {
    TestDatabase database;
    MakeVersion(database.Db(), "2", "0");
    {
        FakeAdminPrompt prompt;
        prompt.AnswerNext(true);
        // Yes to the first question, then no to the rebuild: the program ends and the version
        // stays 2.0.
        prompt.AnswerNext(false);
        EXPECT_EQ(core::CheckDatabaseVersion(database.Db(), database.Location(), prompt),
                  StartDecision::EndProgram);
        EXPECT_EQ(core::ReadDatabaseVersion(database.Db().Connection()), "2.0");
    }
    // A non-empty folder in the backup's place can be neither deleted nor replaced by the rename.
    database.Folder().WriteFile("Database/Questionnaire.bak/blocker", "x");
    FakeAdminPrompt prompt;
    prompt.AnswerNext(true);
    prompt.AnswerNext(true);
    EXPECT_EQ(core::CheckDatabaseVersion(database.Db(), database.Location(), prompt),
              StartDecision::EndProgram);
    ASSERT_EQ(prompt.shown.size(), 3u) << Questions(prompt);
    // The third message reports the file as locked when it cannot be moved aside, and the database
    // is left at 2.0.
    EXPECT_EQ(prompt.shown[2].text, "数据库文件被锁定，请尝试系统重启后再更新。");
    EXPECT_EQ(core::ReadDatabaseVersion(database.Db().Connection()), "2.0");
}

TEST(DatabaseVersion, MissingTableAndEmptyTableGiveTheirVersionTexts) {
    TestDatabase database;
    database.Db().Connection().Execute("DELETE FROM DBVersion;");
    // An empty version table reads as the empty string, while a missing one reads as "0", so the
    // two cases stay apart.
    EXPECT_EQ(core::ReadDatabaseVersion(database.Db().Connection()), "");
    database.Db().Connection().Execute("DROP TABLE DBVersion;");
    EXPECT_EQ(core::ReadDatabaseVersion(database.Db().Connection()), "0");
}

TEST(DatabaseFile, CheckRefusesMissingForeignAndMisnamedFiles) {
    TestDatabase database;
    const std::string path = database.Location().path;
    const std::string missing = database.Folder().Folder() + "Database/Missing.db";
    {
        FakeAdminPrompt prompt;
        // The right key on a valid file passes with no message.
        EXPECT_TRUE(core::CheckDatabaseFile(path, TestKey, prompt, database.Log()));
        EXPECT_TRUE(prompt.shown.empty());
    }
    {
        FakeAdminPrompt prompt;
        EXPECT_FALSE(core::CheckDatabaseFile(path, "another key", prompt, database.Log()));
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].kind, MessageKind::Error);
        // rfind with a start of 0 tests for a prefix: the message starts with the path and a CRLF,
        // and the reason follows.
        EXPECT_EQ(prompt.shown[0].text.rfind("数据库文件 \"" + path + "\" 非法：\r\n", 0), 0u)
            << prompt.shown[0].text;
    }
    {
        FakeAdminPrompt prompt;
        EXPECT_FALSE(core::CheckDatabaseFile(missing, TestKey, prompt, database.Log()));
        // Opening a missing file through the check must not create an empty database in its place.
        EXPECT_FALSE(fs::exists(missing)) << "checking a file must not create it";
    }
    {
        // A plain file is refused as it is: the check never encrypts (rewrites) it on the way.
        const std::string plain = database.Folder().Folder() + "Database/Plain.db";
        core::TSqliteConnection(plain, 1000, "").Execute("CREATE TABLE T (N INTEGER);");
        FakeAdminPrompt prompt;
        EXPECT_FALSE(core::CheckDatabaseFile(plain, TestKey, prompt, database.Log()));
        // The shell still reads the table with no key, so the file remains unencrypted. The find
        // only looks for a 0 in the output.
        EXPECT_NE(RunSqlcipherShell(plain, "", "SELECT count(*) FROM T;").find("0"), std::string::npos);
    }
    database.Db().Connection().Execute("UPDATE DBVersion SET Name = 'Other';");
    FakeAdminPrompt prompt;
    EXPECT_FALSE(core::CheckDatabaseFile(path, TestKey, prompt, database.Log()));
    ASSERT_EQ(prompt.shown.size(), 1u);
    // A readable file whose version row names another schema gets the shorter message, ending
    // without a reason, and the version check also ends the start for it.
    EXPECT_EQ(prompt.shown[0].text, "数据库文件 \"" + path + "\" 非法。");
    FakeAdminPrompt start;
    EXPECT_EQ(core::CheckDatabaseVersion(database.Db(), database.Location(), start),
              StartDecision::EndProgram);
}

TEST(DatabaseFile, MissingDatabaseEndsTheStart) {
    TestDatabase database;
    core::DatabaseLocation elsewhere = database.Location();
    elsewhere.path = database.Folder().Folder() + "Database/None.db";
    FakeAdminPrompt prompt;
    // The location points at a file that does not exist; CheckDatabaseVersion shows one message
    // naming that path and ends the start.
    EXPECT_EQ(core::CheckDatabaseVersion(database.Db(), elsewhere, prompt), StartDecision::EndProgram);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "数据库 \"" + elsewhere.path + "\" 不存在。");
}

TEST(DemoQuestionnaire, AddsOnePublishedQuestionnaireOnlyToAnEmptyDatabase) {
    TestDatabase database;
    auto& c = database.Db().Connection();
    EXPECT_TRUE(core::AddDemoQuestionnaire(c));
    // The second call returns false because the database is no longer empty, and the counts below
    // still show a single questionnaire.
    EXPECT_FALSE(core::AddDemoQuestionnaire(c));
    EXPECT_EQ(c.GetTableInt("SELECT count(*) FROM Questionnaire;"), 1);
    EXPECT_EQ(c.GetTableInt("SELECT count(*) FROM Topic WHERE Active = 1 AND TopicTypeID = 1;"), 1);
    EXPECT_EQ(c.GetTableString("SELECT group_concat(DISTINCT QuestionTypeID) FROM Question;"), "1,2,3");
    EXPECT_EQ(c.GetTableInt("SELECT count(*) FROM Question WHERE SpecialAnswer = 1;"), 2);
    // Three questions are required and three belong to a part, matched through MNO.
    EXPECT_EQ(c.GetTableInt("SELECT count(*) FROM Question WHERE Required > 0;"), 3);
    EXPECT_EQ(
        c.GetTableInt("SELECT count(*) FROM Question q JOIN QuestionPart p ON q.MNO = p.QuestionPartID;"), 3);
    // Numbered in the order they show: by part (none first), then number.
    EXPECT_EQ(c.GetTableString("SELECT group_concat(SNO) FROM (SELECT SNO FROM Question ORDER BY MNO, SNO);"),
              "1,2,3,4");
    // The question total matches the questionnaire's total score.
    EXPECT_EQ(c.GetTableString("SELECT sum(Score) FROM Question;"), "40");
    // The demo insert leaves no transaction open on the shared connection.
    EXPECT_FALSE(c.InTransaction());
}

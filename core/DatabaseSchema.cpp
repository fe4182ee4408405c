#include "core/DatabaseSchema.h"

#include <filesystem>
#include <string>

#include "core/DatabaseFiles.h"
#include "core/DateText.h"
#include "core/QuestionKinds.h"
#include "core/SqliteTransaction.h"

namespace fs = std::filesystem;

namespace core {

namespace {

// Tables in creation order; every table's first column is its auto-incremented key.
constexpr const char* SchemaTables = R"SQL(
CREATE TABLE DBVersion (
    Name VARCHAR(20) NOT NULL,
    DBVersionID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    MainVersion INTEGER NOT NULL,
    SubVersion INTEGER NOT NULL,
    UpdateDate DATE NOT NULL);
CREATE TABLE Attachment (
    AttachmentID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    AttachmentTypeID INTEGER NOT NULL,
    FilePath TEXT NOT NULL,
    OrignFilename NVARCHAR(255) NULL);
CREATE TABLE AttachmentType (
    AttachmentTypeID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    Name VARCHAR(20) NOT NULL);
CREATE TABLE Category (
    CategoryID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    ParentID INTEGER NOT NULL,
    Name NVARCHAR(20) NOT NULL);
CREATE TABLE JoinUser (
    JoinUserID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    TopicID INTEGER NOT NULL,
    UserID INTEGER NOT NULL);
CREATE TABLE QuestionPart (
    QuestionPartID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    QuestionnaireID INTEGER NOT NULL,
    Title TEXT NOT NULL,
    Intro TEXT NULL);
CREATE TABLE Question (
    QuestionID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    QuestionnaireID INTEGER NOT NULL,
    QuestionTypeID INTEGER NOT NULL,
    SpecialAnswer INTEGER NOT NULL,
    Required INTEGER NOT NULL,
    MaxChoiceCount INTEGER NOT NULL,
    Title TEXT NOT NULL,
    Intro TEXT NULL,
    Content TEXT NULL,
    Answer TEXT NULL,
    MNo INTEGER NULL,
    SNo INTEGER NOT NULL,
    Score FLOAT NULL,
    SubScore TEXT NULL);
CREATE TABLE QuestionType (
    QuestionTypeID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    Name NVARCHAR(10) NOT NULL);
CREATE TABLE Questionnaire (
    QuestionnaireID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    CategoryID INTEGER NOT NULL,
    Title TEXT NOT NULL,
    Content TEXT NULL,
    Evaluation TEXT NULL,
    Score FLOAT NULL,
    CreateDate DATE NOT NULL);
CREATE TABLE Topic (
    TopicID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    TopicTypeID INTEGER NOT NULL,
    QuestionnaireID INTEGER NOT NULL,
    TopicGroupID INTEGER NOT NULL,
    CanRepost INTEGER NOT NULL,
    MarkByHand INTEGER NOT NULL,
    Title TEXT NOT NULL,
    IntroImage TEXT NULL,
    Note TEXT NULL,
    Evaluation TEXT NULL,
    CreateDate DATE NOT NULL,
    StartDate DATE NULL,
    EndDate DATE NULL,
    Active INTEGER NOT NULL);
CREATE TABLE TopicType (
    TopicTypeID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    Name NVARCHAR(10) NOT NULL);
CREATE TABLE User (
    UserID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    Username NVARCHAR(20) NOT NULL,
    Password NVARCHAR(20) NULL,
    ID NVARCHAR(30) NULL,
    Name NVARCHAR(10) NULL,
    Nickname NVARCHAR(20) NULL,
    Sex NVARCHAR(2) NULL,
    Unit NVARCHAR(30) NULL,
    Address NVARCHAR(50) NULL,
    EMail NVARCHAR(30) NULL,
    Phone NVARCHAR(30) NULL,
    QQ NVARCHAR(30) NULL,
    MSN NVARCHAR(30) NULL,
    Birthday DATE NULL,
    Photo INTEGER NULL,
    IP VARCHAR(30) NULL,
    Note TEXT NULL,
    CreateDate DATE NOT NULL,
    Permission INTEGER NOT NULL DEFAULT 0);
CREATE TABLE UserEvaluation (
    UserEvaluationID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    JoinUserID INTEGER NOT NULL,
    Score FLOAT NULL,
    QuestionScore TEXT NULL,
    Answer TEXT NULL,
    SpecialAnswer TEXT NULL,
    Evaluation TEXT NULL,
    IP VARCHAR(30) NULL,
    CreateDate DATE NOT NULL);
CREATE TABLE UserLock (
    UserLockID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    UserID INTEGER NOT NULL,
    IP VARCHAR(30) NOT NULL,
    Note TEXT NULL,
    CreateDate DATE NOT NULL);
)SQL";

// Deleting a topic (also through a deleted questionnaire) or a user takes its participations along.
constexpr const char* SchemaTriggers = R"SQL(
CREATE TRIGGER DeleteQuestionnaire AFTER DELETE ON Questionnaire FOR EACH ROW
BEGIN
    DELETE FROM Question WHERE QuestionnaireID = OLD.QuestionnaireID;
    DELETE FROM QuestionPart WHERE QuestionnaireID = OLD.QuestionnaireID;
    DELETE FROM Topic WHERE QuestionnaireID = OLD.QuestionnaireID;
END;
CREATE TRIGGER DeleteTopic AFTER DELETE ON Topic FOR EACH ROW
BEGIN
    DELETE FROM UserEvaluation WHERE JoinUserID IN (SELECT JoinUserID FROM JoinUser WHERE TopicID = OLD.TopicID);
    DELETE FROM JoinUser WHERE TopicID = OLD.TopicID;
END;
CREATE TRIGGER DeleteUser AFTER DELETE ON User FOR EACH ROW
BEGIN
    DELETE FROM UserEvaluation WHERE JoinUserID IN (SELECT JoinUserID FROM JoinUser WHERE UserID = OLD.UserID);
    DELETE FROM JoinUser WHERE UserID = OLD.UserID;
END;
)SQL";

// Lookups by owner: the page cache reads questions and parts per questionnaire, the triggers and the
// statistics find participations per topic and user, evaluations per participation. The evaluation
// index holds the score too, so a topic's average, best and worst score read no table rows; it
// replaces the index on the participation alone that earlier files have.
constexpr const char* SchemaIndexes = R"SQL(
CREATE INDEX IF NOT EXISTS IX_Question_Questionnaire ON Question (QuestionnaireID, MNo, SNo);
CREATE INDEX IF NOT EXISTS IX_QuestionPart_Questionnaire ON QuestionPart (QuestionnaireID);
CREATE INDEX IF NOT EXISTS IX_Topic_Questionnaire ON Topic (QuestionnaireID);
CREATE INDEX IF NOT EXISTS IX_JoinUser_Topic ON JoinUser (TopicID, UserID);
CREATE INDEX IF NOT EXISTS IX_JoinUser_User ON JoinUser (UserID);
CREATE INDEX IF NOT EXISTS IX_UserEvaluation_JoinUserScore ON UserEvaluation (JoinUserID, Score);
DROP INDEX IF EXISTS IX_UserEvaluation_JoinUser;
)SQL";

// What the web service shows changes only through these tables; every change to them raises one
// counter, so the running service finds a change with one indexed read and rebuilds only the pages of
// the questionnaires named here. A row per questionnaire (0: the topic rows and attachments, which
// it re-reads whole) keeps the version of its last change. Posts, logins and registrations write
// other tables and never touch it.
constexpr const char* WebChangeTracking = R"SQL(
CREATE TABLE IF NOT EXISTS WebChange (
    QuestionnaireID INTEGER NOT NULL PRIMARY KEY,
    Version INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS WebChangeVersion ON WebChange (Version);
)SQL";

// One trigger per table and kind of write; key is the questionnaire the row belongs to.
std::string WebChangeTrigger(const char* table, const char* when, const char* key) {
    return std::string("CREATE TRIGGER IF NOT EXISTS WebChange_") + table + "_" + when + " AFTER " + when +
           " ON " + table +
           " FOR EACH ROW BEGIN INSERT OR REPLACE INTO WebChange (QuestionnaireID, Version) " + "SELECT " +
           key + ", IFNULL(MAX(Version), 0) + 1 FROM WebChange; END;\n";
}

std::string WebChangeTriggers() {
    std::string script;
    for (const char* table : {"Questionnaire", "QuestionPart", "Question"}) {
        script += WebChangeTrigger(table, "INSERT", "NEW.QuestionnaireID");
        script += WebChangeTrigger(table, "DELETE", "OLD.QuestionnaireID");
        // A row moved to another questionnaire changes both.
        script += WebChangeTrigger(table, "UPDATE", "OLD.QuestionnaireID");
        script +=
            std::string("CREATE TRIGGER IF NOT EXISTS WebChange_") + table +
            "_MOVE AFTER UPDATE OF QuestionnaireID ON " + table +
            " FOR EACH ROW WHEN NEW.QuestionnaireID <> OLD.QuestionnaireID BEGIN INSERT OR REPLACE "
            "INTO WebChange (QuestionnaireID, Version) SELECT NEW.QuestionnaireID, IFNULL(MAX(Version), "
            "0) + 1 FROM WebChange; END;\n";
    }
    for (const char* table : {"Topic", "Attachment"}) {
        for (const char* when : {"INSERT", "UPDATE", "DELETE"}) {
            script += WebChangeTrigger(table, when, "0");
        }
    }
    return script;
}

// Points given by hand to a free-text answer, one row per evaluation and question (a second mark
// replaces the first). The marks go with their evaluation, and a repost (which rewrites the
// evaluation's answers in place) drops them, so a mark never counts for an answer it was not given to.
constexpr const char* MarkSchema = R"SQL(
CREATE TABLE IF NOT EXISTS AnswerMark (
    AnswerMarkID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    UserEvaluationID INTEGER NOT NULL,
    QuestionID INTEGER NOT NULL,
    Points FLOAT NOT NULL,
    Comment TEXT NULL,
    CreateDate DATE NOT NULL,
    UNIQUE (UserEvaluationID, QuestionID));
CREATE TRIGGER IF NOT EXISTS DeleteEvaluationMarks AFTER DELETE ON UserEvaluation FOR EACH ROW
BEGIN
    DELETE FROM AnswerMark WHERE UserEvaluationID = OLD.UserEvaluationID;
END;
CREATE TRIGGER IF NOT EXISTS RepostDropsMarks AFTER UPDATE OF Answer ON UserEvaluation FOR EACH ROW
BEGIN
    DELETE FROM AnswerMark WHERE UserEvaluationID = OLD.UserEvaluationID;
END;
)SQL";

// The submission id a questionnaire page sends with its post, beside the evaluation it stored: a
// second post of the same id (a reload, a double tap, a resend after a failure) is answered with
// that evaluation instead of being stored again. Rows go with their evaluation.
constexpr const char* SubmissionSchema = R"SQL(
CREATE TABLE IF NOT EXISTS PostSubmission (
    SubmissionID TEXT PRIMARY KEY NOT NULL,
    UserEvaluationID INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS PostSubmissionEvaluation ON PostSubmission (UserEvaluationID);
CREATE TRIGGER IF NOT EXISTS DeleteEvaluationSubmissions AFTER DELETE ON UserEvaluation FOR EACH ROW
BEGIN
    DELETE FROM PostSubmission WHERE UserEvaluationID = OLD.UserEvaluationID;
END;
)SQL";

constexpr const char* SeedRows = R"SQL(
INSERT INTO AttachmentType (Name) VALUES ('Topic');
INSERT INTO AttachmentType (Name) VALUES ('Questionnaire');
INSERT INTO AttachmentType (Name) VALUES ('Question');
INSERT INTO AttachmentType (Name) VALUES ('Answer');
INSERT INTO AttachmentType (Name) VALUES ('User');
INSERT INTO AttachmentType (Name) VALUES ('Evaluate');
INSERT INTO AttachmentType (Name) VALUES ('Other');
INSERT INTO TopicType (Name) VALUES ('匿名');
INSERT INTO TopicType (Name) VALUES ('验证');
INSERT INTO Category (ParentID, Name) VALUES (0, '调查');
INSERT INTO Category (ParentID, Name) VALUES (0, '测试');
)SQL";

constexpr const char* NewestVersionRow =
    "SELECT Name, MainVersion, SubVersion FROM DBVersion ORDER BY UpdateDate DESC LIMIT 1;";

void EndOfStartCheck(TSqliteDB& db, IAdminPrompt& prompt) {
    TSqliteConnection& connection = db.Connection();
    if (connection.InTransaction()) {
        try {
            connection.Rollback();
        } catch (const std::exception& error) {
            db.Log().Log(error.what());
        }
    }
    prompt.ProgressHide();
}

// Databases written before the indexes existed gain them here; they change no data. The indexes
// only speed up reads, so a disk that refuses them (read-only, full) costs speed, not the start.
void AddMissingIndexes(TSqliteDB& db) {
    try {
        db.Connection().ExecuteScript(SchemaIndexes);
    } catch (const std::exception& error) {
        db.Log().Log(error.what());
    }
}

// Files written before the web service followed changes gain the change counter and its triggers
// here. Without them the service still serves what it built at its start, so a disk that refuses
// them costs the live updates, not the start.
void AddWebChangeTracking(TSqliteDB& db) {
    try {
        TTransaction transaction(db.Connection());
        db.Connection().ExecuteScript(WebChangeTracking);
        db.Connection().ExecuteScript(WebChangeTriggers());
        transaction.Commit();
    } catch (const std::exception& error) {
        db.Log().Log(error.what());
    }
}

// Files written before marking by hand gain the marks table at their next start. Unlike an index the
// table carries data, so a failure is logged and the marking commands meet it again (they add it too).
void AddMarkTableOnStart(TSqliteDB& db) {
    try {
        AddMarkTable(db.Connection());
    } catch (const std::exception& error) {
        db.Log().Log(error.what());
    }
}

// Files written before posts carried a submission id gain its table at their next start; without
// it a post with an id fails to store, so the failure is logged.
void AddSubmissionTableOnStart(TSqliteDB& db) {
    try {
        AddSubmissionTable(db.Connection());
    } catch (const std::exception& error) {
        db.Log().Log(error.what());
    }
}

StartDecision RebuildDatabase(const DatabaseLocation& location, IAdminPrompt& prompt, TLogFile& log) {
    if (!prompt.Ask(MessageKind::Warning, "测验数据库需要重新生成，是否继续？")) {
        return StartDecision::EndProgram;
    }
    prompt.ProgressShow(0, 3);
    prompt.ProgressStep();
    // Moved as one file (its write-ahead log emptied into it), and only when no other program
    // holds it: the new file must not meet the old one's log at the same path.
    const bool moved = MoveDatabaseFile(location.path, location.backupPath, location.key);
    prompt.ProgressStep();
    if (!moved || fs::exists(location.path)) {
        prompt.ProgressHide();
        prompt.Tell(MessageKind::Warning, "数据库文件被锁定，请尝试系统重启后再更新。");
        return StartDecision::EndProgram;
    }
    const bool created = CreateDatabase(location, prompt, log);
    prompt.ProgressHide();
    if (created) {
        prompt.Tell(MessageKind::Information, "数据库重新生成成功，请重新启动程序。");
    }
    return StartDecision::EndProgram;
}

StartDecision UpgradeFrom10(const DatabaseLocation& location, IAdminPrompt& prompt, TLogFile& log) {
    try {
        TSqliteConnection connection(location.path, DefaultBusyTimeoutMs, location.key, {}, &log);
        TTransaction transaction(connection);
        connection.Execute("ALTER TABLE User ADD COLUMN Permission INTEGER NOT NULL DEFAULT 0;");
        connection.Execute(
            "UPDATE DBVersion SET MainVersion = 1, SubVersion = 1, UpdateDate = ? WHERE Name = "
            "'Questionnaire';",
            {NowText()});
        transaction.Commit();
    } catch (const std::exception& error) {
        log.Log(error.what());
        prompt.Tell(MessageKind::Warning, error.what());
        return StartDecision::Continue;
    }
    prompt.Tell(MessageKind::Information, "数据库升级成功，请重新启动程序。");
    return StartDecision::EndProgram;
}

}  // namespace

bool CreateDatabase(const DatabaseLocation& location, IAdminPrompt& prompt, TLogFile& log) {
    try {
        TSqliteConnection connection(location.path, DefaultBusyTimeoutMs, location.key, {}, &log);
        TTransaction transaction(connection);
        connection.ExecuteScript(SchemaTables);
        connection.ExecuteScript(SchemaTriggers);
        connection.ExecuteScript(SchemaIndexes);
        connection.ExecuteScript(WebChangeTracking);
        connection.ExecuteScript(WebChangeTriggers());
        AddMarkTable(connection);
        AddSubmissionTable(connection);
        connection.Execute(
            "INSERT INTO DBVersion (Name, MainVersion, SubVersion, UpdateDate) VALUES ('Questionnaire', 1, "
            "1, ?);",
            {NowText()});
        connection.ExecuteScript(SeedRows);
        for (const TQuestionKind& kind : StoredKinds()) {
            connection.Execute("INSERT INTO QuestionType (QuestionTypeID, Name) VALUES (?, ?);",
                               {std::int64_t{QuestionTypeId(kind.type)}, std::string(kind.name)});
        }
        transaction.Commit();
        return true;
    } catch (const std::exception& error) {
        log.Log(error.what());
        prompt.Tell(MessageKind::Warning, error.what());
        return false;
    }
}

void AddMarkTable(TSqliteConnection& connection) {
    connection.ExecuteScript(MarkSchema);
}

void AddSubmissionTable(TSqliteConnection& connection) {
    connection.ExecuteScript(SubmissionSchema);
}

std::string ReadDatabaseVersion(TSqliteConnection& connection) {
    const std::int64_t tables = connection.GetTableInt(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'DBVersion';");
    if (tables == 0) {
        return "0";
    }
    auto row = connection.GetTable(NewestVersionRow);
    if (row->RowCount() == 0) {
        return {};
    }
    return row->FieldAsString("MainVersion") + "." + row->FieldAsString("SubVersion");
}

StartDecision CheckDatabaseVersion(TSqliteDB& db, const DatabaseLocation& location, IAdminPrompt& prompt) {
    if (DatabaseMissing(location.path, prompt) ||
        !CheckDatabaseFile(location.path, location.key, prompt, db.Log(), DatabaseFileDepth::Quick)) {
        return StartDecision::EndProgram;
    }
    StartDecision decision = StartDecision::Continue;
    try {
        const std::string version = ReadDatabaseVersion(db.Connection());
        if (version == CurrentDatabaseVersion) {
            AddMissingIndexes(db);
            AddWebChangeTracking(db);
            AddMarkTableOnStart(db);
            AddSubmissionTableOnStart(db);
        } else {
            if (prompt.Ask(MessageKind::Confirmation, "数据库 Questionnaire.db 需要更新，是否继续？")) {
                // Back to the rollback journal for the rebuild or upgrade, which use the file by
                // other means (a move, a second connection); the next start switches it again.
                // Refused while another program holds the file: the rebuild then says it is locked.
                try {
                    db.Connection().GetTable("PRAGMA journal_mode = DELETE;");
                } catch (const SqliteError& error) {
                    db.Log().Log(error.what());
                }
                decision = UpdateDatabase(version, location, prompt, db.Log());
            } else {
                decision = StartDecision::EndProgram;
            }
        }
    } catch (const std::exception& error) {
        db.Log().Log(error.what());
        prompt.Tell(MessageKind::Warning, error.what());
        decision = StartDecision::EndProgram;
    }
    EndOfStartCheck(db, prompt);
    return decision;
}

StartDecision UpdateDatabase(const std::string& version, const DatabaseLocation& location,
                             IAdminPrompt& prompt, TLogFile& log) {
    if (version == "1.1") {
        return StartDecision::Continue;
    }
    if (version == "1.0") {
        return UpgradeFrom10(location, prompt, log);
    }
    return RebuildDatabase(location, prompt, log);
}

}  // namespace core

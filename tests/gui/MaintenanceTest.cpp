// Compacting, clearing, backing up and restoring the database from the console's maintenance menu.

#include <QAction>
#include <QComboBox>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "console/DatabaseMaintenance.h"
#include "core/DatabaseFileCheck.h"
#include "core/DatabaseFiles.h"
#include "core/Gbk.h"
#include "tests/gui/support/ConsoleFixture.h"
#include "tests/support/TestDatabase.h"
#include "ui/FileCopy.h"
#include "ui/testing/Find.h"

using guitest::ConsoleFixture;

using ui::testing::Find;

namespace {

namespace fs = std::filesystem;

class Maintenance : public ConsoleFixture {
protected:
    // Reads the live database file's raw bytes, so a test can check that a refused action left the
    // file byte for byte as it was.
    std::string DatabaseBytes() const { return folder.ReadFile("Database/Questionnaire.db"); }
    // Joins the two parts as they are, with no separator added, so callers pass paths relative to
    // the folder and folder paths keep their trailing slash.
    std::string Path(const std::string& relative) const { return folder.Folder() + relative; }
    // The closing message of a restore names where the replaced database was kept.
    std::string RestoredText() const {
        return "数据库还原完成。原来的数据库已保存为 \"" + Path("Database/Questionnaire_BeforeRestore.bak") +
               "\"。";
    }
    // A backup as the maintenance menu makes it: the last commits may still be in the log.
    void SaveBackup(const std::string& relative) {
        core::BackupDatabase(Path("Database/Questionnaire.db"), testsupport::TestKey, Path(relative));
    }
    // Collects the category box's item texts in order, so a test can compare the whole list at
    // once; the box is looked up again on each pass.
    std::vector<std::string> CategoryTexts() {
        std::vector<std::string> texts;
        for (int i = 0; i < Find<QComboBox>(console.get(), "selCategory")->count(); ++i) {
            texts.push_back(Find<QComboBox>(console.get(), "selCategory")->itemText(i).toStdString());
        }
        return texts;
    }
};

// Compacting keeps the single questionnaire, and the file still opens with the test key but not
// without one. The host sees one close and one reopen of the data windows and ends with the main
// window enabled.
TEST_F(Maintenance, CompactKeepsTheDataEncrypted) {
    AddQuestionnaire("问卷");
    auto& form = Console();
    Find<QAction>(&form, "ac_ZipData")->trigger();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"测验数据库压缩完成。"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 1);
    EXPECT_EQ(core::InspectDatabaseFile(Path("Database/Questionnaire.db"), testsupport::TestKey).state,
              core::DatabaseFileState::Valid);
    // The empty key is what shows the file is still encrypted after compaction: unencrypted, it
    // would read as valid here too.
    EXPECT_EQ(core::InspectDatabaseFile(Path("Database/Questionnaire.db"), "").state,
              core::DatabaseFileState::Unreadable);
    EXPECT_TRUE(host.mainEnabled);
    EXPECT_EQ(host.dataCloses, 1);
    EXPECT_EQ(host.dataOpens, 1);
}

// Clearing is asked first; answering No changes nothing, and answering Yes empties the tables and
// attachment files. It also rebuilds the database object and the lists, and keeps the old data in
// a single safety copy.
TEST_F(Maintenance, ClearLeavesSeedRowsEmptiesAttachmentsAndKeepsTheOldFile) {
    AddTopic(AddQuestionnaire("问卷", 1, 4), "话题");
    AddAttachment("Questionnaire", "Questionnaire_4_a.jpg");
    AddAttachment("Other", "loose.bin");
    // An older dated backup in the same folder must not be touched by clearing.
    folder.WriteFile("Database/Questionnaire_20130101.bak", "an older backup");
    auto& form = Console();
    auto* ac_ClearData = Find<QAction>(&form, "ac_ClearData");

    // The answer is queued before the trigger because the confirmation is asked inside the action.
    messages.AnswerNext(false);
    ac_ClearData->trigger();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 1) << "No keeps the data";

    messages.AnswerNext(true);
    ac_ClearData->trigger();
    EXPECT_EQ(messages.LastText(), "测验数据库清空完成。");
    ASSERT_TRUE(database.IsOpen());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment"), 0);
    // The reopened connection must carry the same lock name as before clearing.
    EXPECT_EQ(database.Db().Connection().LockName(), core::RequestLockName);
    // The service must point at the database object made after clearing, not the one that was
    // closed.
    EXPECT_EQ(service.db, &database.Db()) << "a new page engine over the new database object";
    EXPECT_FALSE(AttachmentFileExists("Questionnaire", "Questionnaire_4_a.jpg"));
    EXPECT_FALSE(AttachmentFileExists("Other", "loose.bin"));
    // Attachment files go but their category folders stay, so later uploads still have somewhere
    // to land.
    EXPECT_TRUE(fs::is_directory(Path("Web/Attachment/Other")));
    EXPECT_TRUE(folder.Exists("Database/Questionnaire_20130101.bak"));
    // After clearing, the category box holds only the "all" entry and the seed categories.
    EXPECT_EQ(CategoryTexts(), (std::vector<std::string>{"全部类别", "调查", "测试"}));
    EXPECT_EQ(Find<QTreeWidget>(&form, "lstTopics")->topLevelItemCount(), 0);
    EXPECT_EQ(Find<QTreeWidget>(&form, "lstQuestionnaire")->topLevelItemCount(), 0);

    // The safety copy is read with the command-line shell and the test key, and only the first
    // character of its output is compared, so the trailing newline does not matter.
    const auto previous = testsupport::RunSqlcipherShell(
        Path("Database/Questionnaire.bak"), testsupport::TestKey, "SELECT COUNT(*) FROM Questionnaire;");
    EXPECT_EQ(previous.substr(0, 1), "1");

    // A second clearing keeps the first one's result, not the data from before.
    messages.AnswerNext(true);
    // A second clearing overwrites the safety copy, so it now holds the empty database made by the
    // first clearing.
    ac_ClearData->trigger();
    const auto second = testsupport::RunSqlcipherShell(
        Path("Database/Questionnaire.bak"), testsupport::TestKey, "SELECT COUNT(*) FROM Questionnaire;");
    EXPECT_EQ(second.substr(0, 1), "0");
    EXPECT_TRUE(host.mainEnabled);
}

// Backup refuses to write over the live database, then copies the encrypted file to the chosen
// path. The next save dialog opens in the folder chosen last.
TEST_F(Maintenance, BackupCopiesTheEncryptedFileAndRefusesTheDatabaseItself) {
    AddQuestionnaire("问卷");
    auto& form = Console();
    auto* ac_BackupData = Find<QAction>(&form, "ac_BackupData");

    // The answer names the database through a ".." detour; the refusal message shows the resolved
    // path, so the check goes by the real file and not by the text given.
    files.AnswerNext(Path("Database/../Database/Questionnaire.db"));
    ac_BackupData->trigger();
    EXPECT_EQ(messages.LastText(), "不能覆盖数据库文件 \"" + Path("Database/Questionnaire.db") + "\"");
    // The first request also shows the dialog's title, its suggested file name and its starting
    // folder, the database folder.
    ASSERT_EQ(files.saveRequests.size(), 1u);
    EXPECT_EQ(files.saveRequests[0].title, "备份测验数据库");
    EXPECT_EQ(files.saveRequests[0].fileName, "Questionnaire_20130305.bak");
    EXPECT_EQ(files.saveRequests[0].folder, Path("Database/"));

    // The target folder is made first so that only the backup itself can fail.
    fs::create_directories(Path("Backups"));
    files.AnswerNext(Path("Backups/Questionnaire_20130305.bak"));
    ac_BackupData->trigger();
    EXPECT_EQ(messages.LastText(), "数据库备份完成。");
    const std::string backup = Path("Backups/Questionnaire_20130305.bak");
    // The shell prints the stored bytes, so the expected title is converted to GBK and given a
    // trailing newline.
    EXPECT_EQ(
        testsupport::RunSqlcipherShell(backup, testsupport::TestKey, "SELECT Title FROM Questionnaire;"),
        core::Utf8ToGbk("问卷") + "\n")
        << "the backup holds the last commit, which was still in the write-ahead log";
    EXPECT_EQ(core::InspectDatabaseFile(backup, "").state, core::DatabaseFileState::Unreadable)
        << "the backup is encrypted";
    // The progress dialog shown during the copy is hidden again when the copy ends.
    EXPECT_FALSE(progress.Visible());
    EXPECT_TRUE(host.mainEnabled);

    // No answer is queued, so the dialog returns nothing; no message is added, which leaves two.
    ac_BackupData->trigger();  // cancelled
    EXPECT_EQ(files.saveRequests.back().folder, Path("Backups/"));
    EXPECT_EQ(messages.shown.size(), 2u);
}

// A restore from a file that is not a database shows one error and leaves everything as it was.
// That covers the file's bytes, the safety copy, the open connection, the data and the chosen file
// itself.
TEST_F(Maintenance, RestoreRefusesAFileOfAnotherKindAndChangesNothing) {
    AddQuestionnaire("问卷");
    auto& form = Console();
    const std::string before = DatabaseBytes();
    // Plain text, so the file cannot pass as a database even though it names the format.
    folder.WriteFile("Other.bak", "SQLite format 3 is what this is not");

    files.AnswerNext(Path("Other.bak"));
    Find<QAction>(&form, "ac_RestoreData")->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, core::MessageKind::Error);
    // rfind at position 0 is a prefix test: the message starts with the file path and a CRLF, and
    // the details that follow may vary.
    EXPECT_EQ(messages.LastText().rfind("数据库文件 \"" + Path("Other.bak") + "\" 非法：\r\n", 0), 0u)
        << messages.LastText();
    EXPECT_EQ(DatabaseBytes(), before);
    EXPECT_FALSE(folder.Exists("Database/Questionnaire.bak"));
    EXPECT_TRUE(database.IsOpen());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 1);
    EXPECT_EQ(folder.ReadFile("Other.bak"), "SQLite format 3 is what this is not");
    EXPECT_TRUE(host.mainEnabled);
}

// A database that opens with the same key but whose DBVersion table names another program is
// refused with one message, and the current database stays open.
TEST_F(Maintenance, RestoreRefusesADatabaseOfAnotherProgram) {
    auto& form = Console();
    {
        core::TSqliteConnection other(Path("Other.bak"), 1000, testsupport::TestKey);
        other.Execute("CREATE TABLE DBVersion (Name TEXT, UpdateDate TEXT)");
        other.Execute("INSERT INTO DBVersion VALUES ('Another', '2013-01-01 00:00:00')");
    }
    files.AnswerNext(Path("Other.bak"));
    Find<QAction>(&form, "ac_RestoreData")->trigger();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"数据库文件 \"" + Path("Other.bak") + "\" 非法。"});
    EXPECT_TRUE(database.IsOpen());
}

// A restore puts the backup's data in place, shows the lists from it and reports where the
// replaced database was kept. It removes its temporary copy.
TEST_F(Maintenance, RestoreReplacesTheDatabaseAndKeepsTheCurrentOneAsSafetyCopy) {
    AddQuestionnaire("备份里的问卷");
    auto& form = Console();
    // The backup is taken between the two additions, so it holds only the first questionnaire.
    SaveBackup("Saved.bak");
    AddQuestionnaire("备份之后的问卷");

    // Choosing the live database file as the source ends the action quietly, with no message.
    files.AnswerNext(Path("Database/Questionnaire.db"));
    Find<QAction>(&form, "ac_RestoreData")->trigger();
    EXPECT_TRUE(messages.shown.empty()) << "choosing the database itself does nothing";

    files.AnswerNext(Path("Saved.bak"));
    Find<QAction>(&form, "ac_RestoreData")->trigger();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{RestoredText()});
    EXPECT_EQ(files.openRequests.back().title, "还原测验数据库");
    ASSERT_TRUE(database.IsOpen());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 1);
    EXPECT_EQ(Column(*Find<QTreeWidget>(&form, "lstQuestionnaire"), 2),
              std::vector<std::string>{"备份里的问卷"});
    EXPECT_TRUE(host.mainEnabled);
    EXPECT_FALSE(folder.Exists("Database/Questionnaire.db.restoring"));
}

// Restoring from the clearing's safety copy, and then from the database that restore replaced,
// each work. This shows that no step loses the data it replaces.
TEST_F(Maintenance, RestoreKeepsTheReplacedDatabaseWhicheverFileIsRestored) {
    AddQuestionnaire("清空前的问卷");
    auto& form = Console();
    messages.AnswerNext(true);
    Find<QAction>(&form, "ac_ClearData")->trigger();
    ASSERT_EQ(messages.LastText(), "测验数据库清空完成。");
    AddQuestionnaire("清空后的问卷");
    AddQuestionnaire("清空后的问卷二");

    // From the safety copy itself: it takes the database's place and stays where it is, and the
    // data it replaced is not lost.
    files.AnswerNext(Path("Database/Questionnaire.bak"));
    Find<QAction>(&form, "ac_RestoreData")->trigger();
    EXPECT_EQ(messages.LastText(), RestoredText());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 1) << "the data from before the clearing";
    EXPECT_TRUE(folder.Exists("Database/Questionnaire.bak"));
    // The path of the replaced database is read from the maintenance object and must match the one
    // named in the message.
    ASSERT_EQ(form.Maintenance().ReplacedDatabasePath(), Path("Database/Questionnaire_BeforeRestore.bak"));

    // The mistake undone: the replaced database restored in its turn.
    files.AnswerNext(Path("Database/Questionnaire_BeforeRestore.bak"));
    Find<QAction>(&form, "ac_RestoreData")->trigger();
    EXPECT_EQ(messages.LastText(), RestoredText());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 2) << "the two added after the clearing";
}

// When the backup cannot be copied beside the database, the restore stops before anything is
// closed. The message names the blocked copy path, the current data stays, and no replaced
// database is kept.
TEST_F(Maintenance, ARestoreWhoseCopyFailsLeavesTheCurrentDatabaseInPlace) {
    AddQuestionnaire("当前的问卷");
    auto& form = Console();
    SaveBackup("Saved.bak");
    // A folder where the copy must go: the copy cannot be written.
    fs::create_directory(Path("Database/Questionnaire.db.restoring"));
    files.AnswerNext(Path("Saved.bak"));
    Find<QAction>(&form, "ac_RestoreData")->trigger();
    EXPECT_NE(messages.LastText().find("Questionnaire.db.restoring"), std::string::npos)
        << messages.LastText();
    ASSERT_TRUE(database.IsOpen());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire WHERE Title = '当前的问卷'"), 1);
    EXPECT_FALSE(folder.Exists("Database/Questionnaire_BeforeRestore.bak"));
    EXPECT_EQ(host.dataCloses, 0) << "nothing was closed";
}

// A host whose first reopening fails, as when the new file cannot be opened.
class FlakyHost : public console::IMaintenanceHost {
public:
    // A host that runs maintenance over a real database without any windows; only the database
    // calls reach the database object.
    explicit FlakyHost(core::TDatabaseHost& database) : m_database(database) {}
    void SetMainWindowEnabled(bool enabled) override { mainEnabled = enabled; }
    void CloseDataWindows() override {}
    void OpenDataWindows() override {}
    bool DatabaseOpen() const override { return m_database.IsOpen(); }
    core::TSqliteDB& Database() override { return m_database.Db(); }
    void CloseDatabase() override { m_database.Close(); }
    void OpenDatabase() override {
        // The count is tested before it drops, so with failures at 1 the first call throws and the
        // second opens the database.
        if (failures-- > 0) {
            if (onFailure) {
                // Runs before the throw, so a test can spoil the file at the moment the reopening
                // fails.
                onFailure();
            }
            throw std::runtime_error("cannot open");
        }
        m_database.Open();
    }
    void ReloadLists() override { ++reloads; }

    // How many coming OpenDatabase calls throw before one succeeds.
    int failures = 1;
    std::function<void()> onFailure;
    // Counts list reloads, so a test can see the lists were refreshed once after recovery.
    int reloads = 0;
    bool mainEnabled = true;

private:
    // Held by reference: the database object must outlive the host.
    core::TDatabaseHost& m_database;
};

// The first reopening after the restore throws. The maintenance object shows the exception's text,
// then reopens the database file, says so, reloads the lists once and enables the main window
// again.
TEST_F(Maintenance, AFailedRestoreReopensAUsableDatabaseAndSaysSo) {
    AddQuestionnaire("问卷");
    SaveBackup("Saved.bak");
    FlakyHost flaky(database);
    // Built directly over the flaky host instead of through the console, using the fixture's
    // folder, log, messages, progress, dialogs and clock.
    console::TDatabaseMaintenance maintenance(flaky, folder.Paths(), testsupport::TestKey, log, messages,
                                              progress, files, clock.AsClock());
    files.AnswerNext(Path("Saved.bak"));
    maintenance.Restore();
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{
                  "cannot open", "已重新打开数据库文件 \"" + Path("Database/Questionnaire.db") + "\"。"}));
    EXPECT_TRUE(database.IsOpen());
    EXPECT_EQ(flaky.reloads, 1);
    EXPECT_TRUE(flaky.mainEnabled);
}

TEST_F(Maintenance, AFailedClearWithABrokenFilePutsTheSafetyCopyBack) {
    AddQuestionnaire("问卷");
    FlakyHost flaky(database);
    // The new file turns out unusable when it is opened, so only the safety copy can serve.
    flaky.onFailure = [&] { folder.WriteFile("Database/Questionnaire.db", "broken"); };
    console::TDatabaseMaintenance maintenance(flaky, folder.Paths(), testsupport::TestKey, log, messages,
                                              progress, files, clock.AsClock());
    messages.AnswerNext(true);
    // The clearing confirmation is answered Yes by the queued answer above.
    maintenance.Clear();
    ASSERT_TRUE(database.IsOpen());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 1) << "the data from before the clearing";
    EXPECT_TRUE(folder.Exists("Database/Questionnaire.bak"));
    // The message names both the safety copy and the database file it restored.
    EXPECT_EQ(messages.LastText(), "已用安全副本 \"" + Path("Database/Questionnaire.bak") +
                                       "\" 恢复数据库文件 \"" + Path("Database/Questionnaire.db") + "\"。");
}

// Every action that replaces or rewrites the file leaves the database in write-ahead-log mode,
// with nothing of the old file's log beside the new one.
TEST_F(Maintenance, CompactClearAndRestoreLeaveTheDatabaseInWriteAheadLogMode) {
    AddQuestionnaire("问卷");
    SaveBackup("Saved.bak");
    auto& form = Console();
    // The lambda asks the live connection each time, because clearing and restoring replace the
    // database object.
    auto mode = [&] { return database.Db().Connection().JournalMode(); };
    ASSERT_EQ(mode(), "wal");

    Find<QAction>(&form, "ac_ZipData")->trigger();
    EXPECT_EQ(messages.LastText(), "测验数据库压缩完成。");
    EXPECT_EQ(mode(), "wal");
    // After compaction the log file still exists but is empty, its content moved into the database
    // file.
    EXPECT_EQ(fs::file_size(Path("Database/Questionnaire.db-wal")), 0u) << "the log is emptied into the file";

    messages.AnswerNext(true);
    Find<QAction>(&form, "ac_ClearData")->trigger();
    EXPECT_EQ(messages.LastText(), "测验数据库清空完成。");
    EXPECT_EQ(mode(), "wal");
    // The safety copy is written as one file, with no log beside it.
    EXPECT_FALSE(folder.Exists("Database/Questionnaire.bak-wal")) << "the safety copy is one file";

    files.AnswerNext(Path("Saved.bak"));
    Find<QAction>(&form, "ac_RestoreData")->trigger();
    EXPECT_EQ(messages.LastText(), RestoredText());
    EXPECT_EQ(mode(), "wal");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 1);
}

// With another connection open on the file, clearing and restoring are both refused with a lock
// message, and the data and folder stay as they were.
TEST_F(Maintenance, ClearOrRestoreIsRefusedWhileAnotherProgramHoldsTheFile) {
    AddQuestionnaire("问卷");
    SaveBackup("Saved.bak");
    auto& form = Console();
    // A command beside the console, reading the same file.
    core::TSqliteConnection other(Path("Database/Questionnaire.db"), 1000, testsupport::TestKey);
    // The query makes the other connection really read the file, not only hold it open.
    other.GetTableInt("SELECT COUNT(*) FROM Questionnaire");

    messages.AnswerNext(true);
    Find<QAction>(&form, "ac_ClearData")->trigger();
    // The lock message is the second-to-last one shown; the last is printed if the check fails.
    EXPECT_NE(messages.Texts()[messages.Texts().size() - 2].find("测验数据库文件被锁定"), std::string::npos)
        << messages.LastText();
    files.AnswerNext(Path("Saved.bak"));
    Find<QAction>(&form, "ac_RestoreData")->trigger();
    EXPECT_NE(messages.Texts()[messages.Texts().size() - 2].find("数据库文件被锁定"), std::string::npos)
        << messages.LastText();
    ASSERT_TRUE(database.IsOpen());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 1) << "the data stays where it was";
    EXPECT_FALSE(folder.Exists("Database/Questionnaire_BeforeRestore.bak"));
}

// The copy keeps every byte, and the progress dialog ends hidden both after a good copy and after
// a failed one.
TEST(FileCopy, CopiesEveryByteAndHidesTheProgress) {
    testsupport::TempProgramFolder folder;
    std::string bytes;
    // 5000 bytes of a repeating pattern, so a dropped or reordered block would change the content.
    for (int i = 0; i < 5000; ++i) {
        bytes.push_back(static_cast<char>(i * 7));
    }
    folder.WriteFile("source.bin", bytes);
    ui::testing::TFakeProgressDialog progress;
    ui::CopyFileWithProgress(folder.Folder() + "source.bin", folder.Folder() + "copy.bin", progress);
    EXPECT_EQ(folder.ReadFile("copy.bin"), bytes);
    EXPECT_EQ(progress.Minimum(), 1);
    EXPECT_EQ(progress.Maximum(), 2048);
    EXPECT_EQ(progress.Position(), 4) << "three blocks cycled from 1";
    EXPECT_FALSE(progress.Visible());

    // A missing source throws, leaves no target file behind and still hides the progress dialog.
    EXPECT_THROW(
        ui::CopyFileWithProgress(folder.Folder() + "missing.bin", folder.Folder() + "out.bin", progress),
        std::runtime_error);
    EXPECT_FALSE(folder.Exists("out.bin"));
    EXPECT_FALSE(progress.Visible());
}

}  // namespace

#pragma once
// Compacting, clearing, backing up and restoring the questionnaire database. Runs on the main
// thread while the service is stopped. Backups are exports of the database under the same key,
// consistent even while a command beside the console writes to it.

#include <string>

#include "console/MaintenanceHost.h"
#include "core/Clock.h"
#include "core/DatabaseSchema.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/ProgressDialog.h"

namespace console {

// The attachment folders under "Web/Attachment/", in the order clearing empties them.
inline constexpr const char* AttachmentKinds[] = {"Topic", "Questionnaire", "Question", "Answer",
                                                  "User",  "Evaluate",      "Other"};
inline constexpr const char* BackupFilter = "备份文件 (*.bak)";
// Beside the database: the database a restore replaced (one copy, replaced by the next restore).
inline constexpr const char* ReplacedDatabaseName = "Questionnaire_BeforeRestore.bak";
// Beside the database: the restored file while it is copied and checked.
inline constexpr const char* IncomingSuffix = ".restoring";

class TDatabaseMaintenance {
public:
    TDatabaseMaintenance(IMaintenanceHost& host, core::ProgramPaths paths, std::string databaseKey,
                         core::TLogFile& log, ui::IMessageBox& messages, ui::IProgressDialog& progress,
                         ui::IFileDialogs& files, core::Clock clock = core::SystemNow);

    void Compact();
    void Clear();
    void Backup();
    void Restore();

    // "Questionnaire_yyyymmdd.bak" for today.
    std::string ProposedBackupName() const;
    // Where the save dialog starts: the Database folder, then the folder of the last backup.
    const std::string& BackupFolder() const { return m_backupFolder; }

    // Two spellings of one file (relative parts, links) count as the same file.
    static bool SameFile(const std::string& first, const std::string& second);

    // The database a restore replaced, kept beside it.
    std::string ReplacedDatabasePath() const;

private:
    core::DatabaseLocation Location() const;
    // After a failed clear or restore that closed the database: opens the file at the database
    // path when it is usable, otherwise puts the safety copy back in its place, and tells the
    // administrator which one is open now.
    void Recover(const std::string& safetyCopy);
    void Fail(const std::string& text);

    IMaintenanceHost& m_host;
    core::ProgramPaths m_paths;
    std::string m_databaseKey;
    core::TLogFile& m_log;
    ui::IMessageBox& m_messages;
    ui::IProgressDialog& m_progress;
    ui::IFileDialogs& m_files;
    core::Clock m_clock;
    std::string m_backupFolder;
};

}  // namespace console

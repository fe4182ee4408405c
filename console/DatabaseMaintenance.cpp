#include "console/DatabaseMaintenance.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "core/DatabaseFileCheck.h"
#include "core/DatabaseFiles.h"
#include "core/DateText.h"
#include "core/FileMask.h"
#include "ui/AdminPromptAdapter.h"
#include "ui/FileCopy.h"

namespace fs = std::filesystem;

namespace console {

namespace {

// Enables the main window again when an action ends, on every path.
class MainWindowDisabled {
public:
    explicit MainWindowDisabled(IMaintenanceHost& host) : m_host(host) { m_host.SetMainWindowEnabled(false); }
    ~MainWindowDisabled() { m_host.SetMainWindowEnabled(true); }
    MainWindowDisabled(const MainWindowDisabled&) = delete;
    MainWindowDisabled& operator=(const MainWindowDisabled&) = delete;

private:
    IMaintenanceHost& m_host;
};

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

void RemoveIfExists(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
}

// A consistent copy of a database under the same key (see core::BackupDatabase), with the
// progress dialog cycling so the window stays live while a large file is copied.
void ExportWithProgress(const std::string& source, const std::string& key, const std::string& destination,
                        ui::IProgressDialog& progress) {
    ui::ProgressHider hider(progress);
    progress.SetRange(1, ui::CopyBlockSize);
    progress.SetPosition(1);
    progress.Show();
    core::BackupDatabase(source, key, destination, [&progress] { ui::CycleProgress(progress); });
}

}  // namespace

TDatabaseMaintenance::TDatabaseMaintenance(IMaintenanceHost& host, core::ProgramPaths paths,
                                           std::string databaseKey, core::TLogFile& log,
                                           ui::IMessageBox& messages, ui::IProgressDialog& progress,
                                           ui::IFileDialogs& files, core::Clock clock)
    : m_host(host),
      m_paths(std::move(paths)),
      m_databaseKey(std::move(databaseKey)),
      m_log(log),
      m_messages(messages),
      m_progress(progress),
      m_files(files),
      m_clock(std::move(clock)),
      m_backupFolder(m_paths.DatabaseFolder()) {}

core::DatabaseLocation TDatabaseMaintenance::Location() const {
    return {m_paths.DatabasePath(), m_paths.DatabaseBackupPath(), m_databaseKey};
}

bool TDatabaseMaintenance::SameFile(const std::string& first, const std::string& second) {
    return core::SameFile(first, second);
}

std::string TDatabaseMaintenance::ProposedBackupName() const {
    const std::tm local = core::LocalTime(m_clock());
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return std::string("Questionnaire_") + date + ".bak";
}

void TDatabaseMaintenance::Fail(const std::string& text) {
    m_log.Log(text);
    m_messages.Tell(core::MessageKind::Warning, text);
}

void TDatabaseMaintenance::Compact() {
    MainWindowDisabled disabled(m_host);
    m_host.CloseDataWindows();
    try {
        if (!m_host.DatabaseOpen()) {
            throw std::runtime_error("测验数据库没有打开。");
        }
        // VACUUM rewrites the file through the same cipher, so it stays encrypted with the key.
        m_host.Database().Connection().Execute("VACUUM;");
        // VACUUM wrote the whole database into the write-ahead log: into the file with it, and the
        // log emptied, so the disk space is given back now.
        m_host.Database().Connection().Checkpoint();
        m_messages.Tell(core::MessageKind::Information, "测验数据库压缩完成。");
    } catch (const std::exception& error) {
        Fail(error.what());
    }
    m_host.OpenDataWindows();
}

void TDatabaseMaintenance::Clear() {
    MainWindowDisabled disabled(m_host);
    if (!m_messages.Ask(core::MessageKind::Warning, "将清空数据库所有数据，是否继续？")) {
        return;
    }
    const core::DatabaseLocation location = Location();
    try {
        m_host.CloseDataWindows();
        m_host.CloseDatabase();
        // Without a database file (an earlier failure) the safety copy is the last good data: keep it.
        // The move fails while another program (a command beside the console) holds the file.
        if (Exists(location.path) &&
            !core::MoveDatabaseFile(location.path, location.backupPath, location.key)) {
            throw std::runtime_error("测验数据库文件被锁定，请尝试系统重启后再清空。");
        }
        ui::TAdminPromptAdapter prompt(m_messages, m_progress);
        if (!core::CreateDatabase(location, prompt, m_log)) {
            Recover(location.backupPath);
            return;
        }
        for (const char* kind : AttachmentKinds) {
            core::DeleteFilesByMask(m_paths.AttachmentFolder() + kind + "/", "*");
        }
        m_host.OpenDatabase();
        m_host.OpenDataWindows();
        m_host.ReloadLists();
        m_messages.Tell(core::MessageKind::Information, "测验数据库清空完成。");
    } catch (const std::exception& error) {
        Fail(error.what());
        Recover(location.backupPath);
    }
}

void TDatabaseMaintenance::Backup() {
    MainWindowDisabled disabled(m_host);
    const auto chosen =
        m_files.SaveFile({"备份测验数据库", m_backupFolder, ProposedBackupName(), BackupFilter});
    if (!chosen) {
        return;
    }
    const std::string databasePath = m_paths.DatabasePath();
    if (SameFile(*chosen, databasePath)) {
        m_messages.Tell(core::MessageKind::Warning, "不能覆盖数据库文件 \"" + databasePath + "\"");
        return;
    }
    try {
        // Not a byte copy: the last commits may still be in the write-ahead log beside the file.
        ExportWithProgress(databasePath, m_databaseKey, *chosen, m_progress);
        m_backupFolder = fs::path(*chosen).parent_path().string() + "/";
        m_messages.Tell(core::MessageKind::Information, "数据库备份完成。");
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

void TDatabaseMaintenance::Restore() {
    const auto chosen = m_files.OpenFile({"还原测验数据库", m_paths.DatabaseFolder(), "", BackupFilter});
    const core::DatabaseLocation location = Location();
    if (!chosen || SameFile(*chosen, location.path)) {
        return;
    }
    MainWindowDisabled disabled(m_host);
    ui::TAdminPromptAdapter prompt(m_messages, m_progress);
    // Read-only: the chosen file is neither converted nor touched when it is refused.
    if (!core::CheckDatabaseFile(*chosen, m_databaseKey, prompt, m_log)) {
        return;
    }
    const std::string incoming = location.path + IncomingSuffix;
    const std::string replaced = ReplacedDatabasePath();
    try {
        // The copy is made and checked beside the database while the current file stays in place,
        // so a copy that fails leaves everything as it was.
        // Exported rather than copied: a chosen file in write-ahead-log mode may hold commits in
        // its "-wal" file, and the export brings them along.
        ExportWithProgress(*chosen, m_databaseKey, incoming, m_progress);
        if (core::InspectDatabaseFile(incoming, m_databaseKey).state != core::DatabaseFileState::Valid) {
            RemoveIfExists(incoming);
            throw std::runtime_error("数据库文件 \"" + *chosen + "\" 复制后校验失败，没有还原。");
        }
        m_host.CloseDataWindows();
        m_host.CloseDatabase();
        // The replaced database is kept, whichever file is restored, so a restore chosen by mistake
        // can be undone.
        if (Exists(location.path) && !core::MoveDatabaseFile(location.path, replaced, location.key)) {
            RemoveIfExists(incoming);
            throw std::runtime_error("数据库文件被锁定，请尝试系统重启后再还原。");
        }
        core::RemoveDatabaseSidecars(location.path);
        std::error_code renameError;
        fs::rename(incoming, location.path, renameError);
        if (renameError || !ui::SyncFolderOf(location.path)) {
            throw std::runtime_error("无法写入文件 \"" + location.path + "\"：" + renameError.message());
        }
        m_host.OpenDatabase();
        m_host.OpenDataWindows();
        m_host.ReloadLists();
        // Says where the database it replaced went, so a restore chosen by mistake can be undone.
        m_messages.Tell(core::MessageKind::Information,
                        Exists(replaced) ? "数据库还原完成。原来的数据库已保存为 \"" + replaced + "\"。"
                                         : std::string("数据库还原完成。"));
    } catch (const std::exception& error) {
        Fail(error.what());
        Recover(Exists(replaced) ? replaced : location.backupPath);
    }
}

std::string TDatabaseMaintenance::ReplacedDatabasePath() const {
    return m_paths.DatabaseFolder() + ReplacedDatabaseName;
}

void TDatabaseMaintenance::Recover(const std::string& safetyCopy) {
    if (m_host.DatabaseOpen()) {
        return;
    }
    const core::DatabaseLocation location = Location();
    auto reopen = [&](const std::string& message) {
        try {
            m_host.OpenDatabase();
            m_host.OpenDataWindows();
            m_host.ReloadLists();
            m_messages.Tell(core::MessageKind::Information, message);
            return true;
        } catch (const std::exception& error) {
            m_log.Log(error.what());
            return false;
        }
    };
    if (core::InspectDatabaseFile(location.path, location.key).state == core::DatabaseFileState::Valid &&
        reopen("已重新打开数据库文件 \"" + location.path + "\"。")) {
        return;
    }
    if (core::InspectDatabaseFile(safetyCopy, location.key).state == core::DatabaseFileState::Valid) {
        try {
            // The safety copy stays where it is: it may be the only good copy left.
            RemoveIfExists(location.path);
            core::RemoveDatabaseSidecars(location.path);
            ExportWithProgress(safetyCopy, location.key, location.path, m_progress);
            if (reopen("已用安全副本 \"" + safetyCopy + "\" 恢复数据库文件 \"" + location.path + "\"。")) {
                return;
            }
        } catch (const std::exception& error) {
            m_log.Log(error.what());
        }
    }
    const std::string text = "没有可用的测验数据库，请用“还原数据库”还原一个备份。";
    m_log.Log(text);
    m_messages.Tell(core::MessageKind::Error, text);
}

}  // namespace console

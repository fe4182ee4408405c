#pragma once
// The program folder and the files beside the program. All paths use "/" and folders end in "/".

#include <string>

namespace core {

class ProgramPaths {
public:
    // folder: the program folder; empty means DefaultFolder().
    explicit ProgramPaths(std::string folder = {});

    const std::string& ProgramFolder() const { return m_folder; }
    std::string DatabaseFolder() const { return m_folder + "Database/"; }
    std::string DatabasePath() const { return m_folder + "Database/Questionnaire.db"; }
    std::string DatabaseBackupPath() const { return m_folder + "Database/Questionnaire.bak"; }
    std::string MiscDatabasePath() const { return m_folder + "Database/Misc.db"; }
    std::string WebFolder() const { return m_folder + "Web/"; }
    std::string TemplateFolder(const std::string& templateName) const {
        return m_folder + "Web/Template/" + templateName + "/";
    }
    std::string AttachmentFolder() const { return m_folder + "Web/Attachment/"; }
    std::string LogFolder() const { return m_folder + "Log/"; }
    std::string ConfigPath() const { return m_folder + "Config.ini"; }
    std::string LockFilePath() const { return m_folder + ".questionnaire.lock"; }
    // Where a running service leaves the address it listens on (core/ServiceAddressFile.h).
    std::string ServiceAddressPath() const { return m_folder + ".questionnaire.service"; }

    // The folder the build named (QN_DEFAULT_PROGRAM_FOLDER, set by installed builds), else the
    // folder of the running executable; ending in "/".
    static std::string DefaultFolder();
    // The folder of the running executable, ending in "/".
    static std::string ExecutableFolder();

    // Makes the database folder (created when missing) its owner's only: it holds the answers and
    // the password hashes. Both programs call it at start; failures are left to the opening.
    void MakeDatabaseFolderPrivate() const;

private:
    std::string m_folder;
};

}  // namespace core

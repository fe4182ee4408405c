/*
 * Builds a fresh encrypted database in its own temporary program folder and opens it with the test
 * key. Also runs SQL on a database file through the external sqlcipher shell. The folder is
 * declared before the log and the handle, so it exists when they are built from its paths.
 */
#include "tests/support/TestDatabase.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/Gbk.h"
#include "tests/support/FakeAdminPrompt.h"

#ifndef QN_SQLCIPHER_SHELL
// The command is looked up on PATH unless the build defines another one.
#define QN_SQLCIPHER_SHELL "sqlcipher"
#endif

namespace testsupport {

TestDatabase::TestDatabase() : m_log(m_folder.Paths().LogFolder()) {
    FakeAdminPrompt prompt;
    // A failed creation aborts the fixture with an exception, so the handle below is only opened
    // on a created file.
    if (!core::CreateDatabase(Location(), prompt, m_log)) {
        throw std::runtime_error("test database could not be created");
    }
    m_db = std::make_unique<core::TSqliteDB>(Location().path, TestKey, m_log);
}

core::DatabaseLocation TestDatabase::Location() const {
    return {m_folder.Paths().DatabasePath(), m_folder.Paths().DatabaseBackupPath(), TestKey};
}

std::string TestDatabase::LogText() const {
    std::string all;
    // Nothing logged yet: no folder, and a failure message that reads the log must not throw.
    std::error_code missing;
    // With the error_code overload, a missing log folder ends the loop at once and the result is
    // "". Files are read in directory order, and each is converted from GBK leniently.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Paths().LogFolder(), missing)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        all += core::GbkToUtf8Lenient(text.str());
    }
    return all;
}

std::string RunSqlcipherShell(const std::string& databasePath, const std::string& key, const std::string& sql,
                              int* status) {
    // The script goes through a file so no quoting of the SQL is needed on the command line.
    const std::string scriptPath = databasePath + ".script.sql";
    {
        std::ofstream script(scriptPath, std::ios::binary | std::ios::trunc);
        if (!key.empty()) {
            script << "PRAGMA key = '" << key << "';\n";
        }
        script << sql << "\n";
    }
    const std::string command =
        std::string(QN_SQLCIPHER_SHELL) + " -batch '" + databasePath + "' < '" + scriptPath + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run the sqlcipher shell");
    }
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, read);
    }
    // pclose returns the shell's wait status, which is 0 when it exited normally with code 0.
    const int exitStatus = pclose(pipe);
    if (status != nullptr) {
        *status = exitStatus;
    }
    std::remove(scriptPath.c_str());
    return output;
}

}  // namespace testsupport

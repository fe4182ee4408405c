#pragma once
// A temporary program folder for one test, removed with everything in it when the test ends.

#include <string>

#include "core/ProgramPaths.h"

namespace testsupport {

// The key every test database is written with.
inline constexpr const char* TestKey = "test-key-0123";

class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::string& Folder() const { return m_folder; }  // ends in "/"
    const core::ProgramPaths& Paths() const { return m_paths; }

    // Writes a file (creating folders) with the given bytes.
    void WriteFile(const std::string& relativePath, const std::string& bytes) const;
    std::string ReadFile(const std::string& relativePath) const;
    bool Exists(const std::string& relativePath) const;

private:
    std::string m_folder;
    core::ProgramPaths m_paths;
};

}  // namespace testsupport

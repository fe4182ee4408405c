/*
 * Creates a uniquely named folder under the system temporary directory and builds the program
 * paths on it. The whole tree is removed on destruction. The file helpers join a relative path
 * onto the folder by plain concatenation.
 */
#include "tests/support/TempProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

namespace {
std::string MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "qn-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place and creates the folder, so pattern then
    // holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    // The trailing slash lets relative paths be appended with a plain +.
    return pattern + "/";
}
}  // namespace

TempProgramFolder::TempProgramFolder() : m_folder(MakeTempFolder()), m_paths(m_folder) {}

TempProgramFolder::~TempProgramFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_folder, ignored);
}

void TempProgramFolder::WriteFile(const std::string& relativePath, const std::string& bytes) const {
    fs::path path = m_folder + relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string TempProgramFolder::ReadFile(const std::string& relativePath) const {
    std::ifstream in(m_folder + relativePath, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool TempProgramFolder::Exists(const std::string& relativePath) const {
    return fs::exists(m_folder + relativePath);
}

}  // namespace testsupport

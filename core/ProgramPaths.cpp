/*
 * Fixes the program folder once as an absolute, normalized path ending in "/", so that every path
 * the header builds on it is a plain concatenation.
 */
#include "core/ProgramPaths.h"

#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace core {

namespace {
std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}
}  // namespace

ProgramPaths::ProgramPaths(std::string folder)
    : m_folder(WithTrailingSlash(folder.empty() ? DefaultFolder()
                                                : fs::absolute(folder).lexically_normal().string())) {}

std::string ProgramPaths::DefaultFolder() {
    // An installed program lives in a read-only system folder; its build names the data folder.
#ifdef QN_DEFAULT_PROGRAM_FOLDER
    if (std::string_view(QN_DEFAULT_PROGRAM_FOLDER).size() > 0) {
        return WithTrailingSlash(QN_DEFAULT_PROGRAM_FOLDER);
    }
#endif
    return ExecutableFolder();
}

std::string ProgramPaths::ExecutableFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, the current directory is used instead.
    return WithTrailingSlash(error ? fs::current_path().string() : executable.parent_path().string());
}

void ProgramPaths::MakeDatabaseFolderPrivate() const {
    std::error_code ignored;
    std::filesystem::create_directories(DatabaseFolder(), ignored);
    // Replace sets exactly 0700, clearing any group and other bits. Errors are ignored.
    std::filesystem::permissions(DatabaseFolder(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ignored);
}

}  // namespace core

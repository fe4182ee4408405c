#include "core/ProgramPaths.h"

#include <filesystem>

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
    : m_folder(WithTrailingSlash(folder.empty() ? ExecutableFolder()
                                                : fs::absolute(folder).lexically_normal().string())) {}

std::string ProgramPaths::ExecutableFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return WithTrailingSlash(error ? fs::current_path().string() : executable.parent_path().string());
}

void ProgramPaths::MakeDatabaseFolderPrivate() const {
    std::error_code ignored;
    std::filesystem::create_directories(DatabaseFolder(), ignored);
    std::filesystem::permissions(DatabaseFolder(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ignored);
}

}  // namespace core

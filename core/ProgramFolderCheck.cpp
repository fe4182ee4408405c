/*
 * Checks, with stat and access for the calling user, that the program folder exists as a directory
 * and that it, Database/, the database file and Config.ini allow the rights the programs need. It
 * then turns the result into an English or a Chinese sentence naming the folder without its
 * trailing slash.
 */
#include "core/ProgramFolderCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace core {

namespace {

// Missing entries are no problem below the folder: the programs create or report them.
bool MayUse(const std::string& path, int mode) {
    struct stat status {};
    // Any stat failure other than a missing entry, such as a folder above that cannot be searched,
    // counts as no right.
    if (::stat(path.c_str(), &status) != 0) {
        return errno == ENOENT;
    }
    return ::access(path.c_str(), mode) == 0;
}

std::string Folder(const ProgramPaths& paths) {
    std::string folder = paths.ProgramFolder();
    // The root keeps its slash: "/" stays "/", while "/srv/q/" becomes "/srv/q".
    if (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

FolderProblem CheckProgramFolder(const ProgramPaths& paths) {
    struct stat status {};
    if (::stat(Folder(paths).c_str(), &status) != 0) {
        // ENOTDIR means a component of the path is a file, so the folder cannot exist either.
        return errno == ENOENT || errno == ENOTDIR ? FolderProblem::Missing : FolderProblem::NoRight;
    }
    // A file standing at the folder's path is reported as missing, not as a rights problem.
    if (!S_ISDIR(status.st_mode)) {
        return FolderProblem::Missing;
    }
    // The program folder needs only read and search, while Database/ also needs write, since files
    // are made inside it.
    const bool allowed = ::access(Folder(paths).c_str(), R_OK | X_OK) == 0 &&
                         MayUse(paths.DatabaseFolder(), R_OK | W_OK | X_OK) &&
                         MayUse(paths.DatabasePath(), R_OK | W_OK) && MayUse(paths.ConfigPath(), R_OK);
    return allowed ? FolderProblem::None : FolderProblem::NoRight;
}

std::string FolderProblemText(FolderProblem problem, const ProgramPaths& paths) {
    switch (problem) {
        case FolderProblem::None:
            return {};
        case FolderProblem::Missing:
            return "there is no program folder " + Folder(paths);
        case FolderProblem::NoRight:
            return "this user may not read and write the program folder " + Folder(paths) +
                   "; run the command as its owner (for the installed service: sudo -u questionnaire-server "
                   "...)";
    }
    return {};
}

std::string FolderProblemTextZh(FolderProblem problem, const ProgramPaths& paths) {
    switch (problem) {
        case FolderProblem::None:
            return {};
        case FolderProblem::Missing:
            return "程序文件夹 " + Folder(paths) + " 不存在。";
        case FolderProblem::NoRight:
            return "当前用户无权读写程序文件夹 " + Folder(paths) + "，请以它的所有者身份运行本程序。";
    }
    return {};
}

}  // namespace core

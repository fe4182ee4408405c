/*
 * Checks a program folder with stat, the effective user id and access, and returns the first
 * problem found as a line advising a rerun as the owner through runuser. The owner's name comes
 * from getpwuid_r and falls back to the numeric uid.
 */
#include "app/server/FolderAccess.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace app {

namespace {

std::string OwnerName(uid_t uid) {
    // The passwd strings get 16384 bytes; an entry that does not fit makes getpwuid_r fail, and
    // the uid number is printed instead.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return std::to_string(uid);
}

std::string RunAs(const std::string& owner) {
    return "run the command as " + owner + ", for example: sudo runuser -u " + owner +
           " -- questionnaire-server ...";
}

}  // namespace

std::optional<std::string> FolderAccessProblem(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        // Missing (a command that creates it) or unreachable: an unreachable one is said below by
        // the command that needs it.
        if (errno == EACCES) {
            return "no right to reach the program folder " + folder + "; " +
                   RunAs("the user of the service (questionnaire-server when installed)");
        }
        return std::nullopt;
    }
    const uid_t me = ::geteuid();
    const std::string owner = OwnerName(status.st_uid);
    // This is checked before access because root would pass the access check below on a folder it
    // does not own.
    if (me == 0 && status.st_uid != 0) {
        return "the program folder " + folder + " belongs to " + owner +
               "; as root this command would leave files there that " + owner +
               " cannot use: " + RunAs(owner);
    }
    // access tests with the real user id, not the effective one used above.
    if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
        return "no right: this user may not read and write the program folder " + folder +
               " (it belongs to " + owner + "); " + RunAs(owner);
    }
    return std::nullopt;
}

}  // namespace app

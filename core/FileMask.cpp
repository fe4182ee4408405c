/*
 * Deletes the files of one folder whose names match a wildcard mask. DeleteFilesByMask first
 * collects the matching names with readdir and closes the folder. It then checks each name with
 * lstat and unlinks it unless it is a directory. MatchMask matches with a single fallback point at
 * the most recent '*'.
 */
#include "core/FileMask.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "core/Gbk.h"

namespace core {

namespace {

// Matches name against a mask with "*" (any run of characters) and "?" (one character); every
// other character stands for itself. A UTF-8 character counts as one for "?".
bool MatchMask(std::string_view mask, std::string_view name) {
    // Bytes that are not valid UTF-8 count as one character each, so the index always moves
    // forward.
    auto charLength = [](std::string_view s, std::size_t at) { return Utf8CharacterLength(s.substr(at)); };
    std::size_t m = 0, t = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (t < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = t;
        } else if (m < mask.size() && mask[m] == '?') {
            ++m;
            t += charLength(name, t);
        } else if (m < mask.size() && mask[m] == name[t]) {
            ++m;
            ++t;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            starName += charLength(name, starName);
            t = starName;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the mask match the empty rest of the name, so "abc*" matches
    // "abc".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

}  // namespace

void DeleteFilesByMask(const std::string& folder, const std::string& mask) {
    if (folder.empty())
        return;
    std::string base = folder;
    if (base.back() != '/')
        base.push_back('/');
    const bool all = mask == "*" || mask == "*.*";  // "*.*" matches every name, as on Windows
    DIR* dir = ::opendir(base.c_str());
    if (dir == nullptr)
        return;
    // The names are gathered before any are deleted, so the folder does not change while readdir
    // is still walking it.
    std::vector<std::string> doomed;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!all && !MatchMask(mask, name))
            continue;
        doomed.emplace_back(name);
    }
    ::closedir(dir);
    for (const auto& name : doomed) {
        const std::string path = base + name;
        struct stat info {};
        // lstat examines a symbolic link itself, so a link to a directory is not S_ISDIR here and
        // the link is removed, not what it points to.
        if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            continue;            // files only
        ::unlink(path.c_str());  // failures are ignored
    }
}

}  // namespace core

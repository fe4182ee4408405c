/*
 * Writes a file with mode 0600 so that its path holds either the old content or the whole new one.
 * The bytes go to a new hidden name in the target's folder and are synced, then renamed over the
 * target, and the folder is synced. WritePrivateFileVia lets a callback write into a fresh folder
 * of its own, then restricts, syncs and renames that file the same way. A failure to create,
 * write, sync or rename throws PrivateFileError naming the path and the system's error text.
 */
#include "core/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace core {

namespace {

PrivateFileError Failure(const std::string& what, const std::string& path, int error) {
    return PrivateFileError(what + " \"" + path + "\": " + std::strerror(error));
}

std::string FolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name gives ".", so the side files of "data.txt" go in the working folder as
    // "./.data.txt...".
    return parent.empty() ? std::string(".") : parent.string();
}

// A hidden name beside the target. The target's own name is shortened, so a target name near the
// file system's limit still leaves room for the suffix.
std::string SideName(const std::string& path, const std::string& suffix) {
    constexpr std::size_t KeptNameBytes = 100;
    std::string name = std::filesystem::path(path).filename().string().substr(0, KeptNameBytes);
    return FolderOf(path) + "/." + name + suffix;
}

std::string RandomSuffix() {
    // The generator is seeded once per thread from std::random_device, and each name carries 16
    // hex digits.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[24];
    std::snprintf(text, sizeof text, ".%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        // An interrupted write is retried, and a short write goes on with the rest. A write of 0
        // bytes counts as a failure.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool SyncFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

void MoveOver(const std::string& from, const std::string& path) {
    if (::rename(from.c_str(), path.c_str()) != 0) {
        throw Failure("Cannot write", path, errno);
    }
    // Syncing the folder lets the rename itself survive a crash; a failure to sync is not
    // reported.
    SyncFolder(FolderOf(path));
}

}  // namespace

void WritePrivateFile(const std::string& path, std::string_view bytes) {
    // O_EXCL refuses any name that exists, a dangling symlink included; O_NOFOLLOW says so twice.
    std::string temporary;
    int descriptor = -1;
    // Up to 16 names are tried, but only while the chosen name exists; any other error stops at
    // once.
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
        temporary = SideName(path, RandomSuffix() + ".part");
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno != EEXIST) {
            throw Failure("Cannot write", path, errno);
        }
    }
    if (descriptor < 0) {
        throw Failure("Cannot write", path, EEXIST);
    }
    const bool written = WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    // errno is saved before close can change it, so the write or sync error is the one reported.
    // When only close failed, close's own errno is reported.
    const int error = errno;
    if (::close(descriptor) != 0 || !written) {
        ::unlink(temporary.c_str());
        throw Failure("Cannot write", path, written ? errno : error);
    }
    try {
        MoveOver(temporary, path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

void WritePrivateFileVia(const std::string& path, const std::function<void(const std::string&)>& write) {
    // mkdtemp fills the trailing XXXXXX in place and makes the folder with mode 0700.
    std::string folder = SideName(path, ".XXXXXX");
    if (::mkdtemp(folder.data()) == nullptr) {
        throw Failure("Cannot write", path, errno);
    }
    struct FolderRemover {
        std::string folder;
        ~FolderRemover() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remover{folder};
    const std::string inside = folder + "/output";
    write(inside);
    // Nobody else can reach into the folder, so the name is the file the writer made.
    const int descriptor = ::open(inside.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        throw Failure("Cannot write", path, errno);
    }
    // The writer chose the file's mode, so it is set to 0600 before the file takes the target's
    // name.
    const bool ready = ::fchmod(descriptor, 0600) == 0 && ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    if (!ready) {
        throw Failure("Cannot write", path, error);
    }
    MoveOver(inside, path);
}

}  // namespace core

/*
 * Copies a file in fixed blocks through stdio and advances the progress dialog after each block.
 * Any open, read, write, flush, sync or close failure throws a FileError. After the output has
 * been opened, such a failure first removes the partial destination. A successful copy flushes the
 * stream, fsyncs the file, closes it and then syncs its folder through SyncFolderOf. SyncFolderOf
 * opens the parent folder read-only as a directory and fsyncs that descriptor.
 */
#include "ui/FileCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace ui {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The message is the action, the quoted path and the system text for the error number, e.g. 无法打开文件
// "a.db"：No such file or directory.
std::runtime_error FileError(const char* what, const std::string& path, int error) {
    return std::runtime_error(std::string(what) + " \"" + path + "\"：" + std::strerror(error));
}

}  // namespace

void CopyFileWithProgress(const std::string& source, const std::string& destination,
                          IProgressDialog& progress) {
    ProgressHider hider(progress);
    progress.SetRange(1, CopyBlockSize);
    progress.SetPosition(1);
    progress.Show();

    FileHandle in(std::fopen(source.c_str(), "rb"));
    if (!in) {
        throw FileError("无法打开文件", source, errno);
    }
    FileHandle out(std::fopen(destination.c_str(), "wb"));
    if (!out) {
        throw FileError("无法写入文件", destination, errno);
    }
    // The error argument is evaluated at the call, before the close and removal inside can change
    // errno. The removal's own error is ignored so that the original read or write failure is the
    // one reported.
    auto discard = [&](const char* what, const std::string& path, int error) {
        out.reset();
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
        return FileError(what, path, error);
    };
    char block[CopyBlockSize];
    for (;;) {
        const std::size_t read = std::fread(block, 1, sizeof block, in.get());
        // fread returns 0 both at end of file and on a read error, so ferror tells them apart. A
        // short final block still has its bytes written on the pass before.
        if (read == 0) {
            if (std::ferror(in.get())) {
                throw discard("无法读取文件", source, errno);
            }
            break;
        }
        if (std::fwrite(block, 1, read, out.get()) != read) {
            throw discard("无法写入文件", destination, errno);
        }
        CycleProgress(progress);
    }
    // Buffered bytes that cannot reach the disk are a failed copy too; the copy is reported done
    // only once the file and its folder entry are on the disk.
    if (std::fflush(out.get()) != 0 || ::fsync(fileno(out.get())) != 0 || std::fclose(out.release()) != 0 ||
        !SyncFolderOf(destination)) {
        // errno is saved first because the reset and the removal below may overwrite it.
        const int error = errno;
        out.reset();
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
        throw FileError("无法写入文件", destination, error);
    }
}

bool SyncFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, so the current folder "." is synced. O_DIRECTORY makes
    // the open fail when the path is not a folder.
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

}  // namespace ui

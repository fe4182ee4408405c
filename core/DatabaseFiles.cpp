#include "core/DatabaseFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/AsciiText.h"

namespace fs = std::filesystem;

namespace core {

namespace {

constexpr const char* Sidecars[] = {"-wal", "-shm", "-journal"};

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

void Remove(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
}

void SyncFolder(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// Opens an existing file read-write (never creating it) with the key; nothing when it cannot, with
// `busy` set when that is because another connection holds it locked.
Connection OpenKeyed(const std::string& path, const std::string& key, bool* busy = nullptr) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        return nullptr;
    }
    sqlite3_busy_timeout(raw, 1000);
    if (!key.empty() && sqlite3_key(raw, key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
        return nullptr;
    }
    // SQLCipher checks the key only when the first page is read. The read also rolls back a hot
    // journal and recovers the log left by a program that was killed.
    const int read = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (read != SQLITE_OK) {
        if (busy != nullptr) {
            *busy = (read & 0xff) == SQLITE_BUSY || (read & 0xff) == SQLITE_LOCKED;
        }
        return nullptr;
    }
    return db;
}

std::string FirstText(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        return {};
    }
    std::unique_ptr<sqlite3_stmt, StatementCloser> statement(raw);
    if (sqlite3_step(raw) != SQLITE_ROW || sqlite3_column_text(raw, 0) == nullptr) {
        return {};
    }
    return reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
}

std::runtime_error WriteError(const std::string& path, const std::string& reason) {
    return std::runtime_error("无法写入文件 \"" + path + "\"：" + reason);
}

int CallProgress(void* onProgress) {
    const auto& call = *static_cast<const std::function<void()>*>(onProgress);
    if (call) {
        call();
    }
    return 0;
}

}  // namespace

bool SameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    if (fs::equivalent(first, second, error)) {
        return true;
    }
    // A file that does not exist yet has no identity to compare; its spelled-out path does.
    return fs::weakly_canonical(first, error) == fs::weakly_canonical(second, error);
}

bool MoveDatabaseFile(const std::string& from, const std::string& to, const std::string& key) {
    bool busy = false;
    Connection db = OpenKeyed(from, key, &busy);
    if (busy) {
        return false;
    }
    if (db) {
        // Out of the write-ahead log into one file: refused while any other connection has the
        // file open, which is what "locked" means here. The exclusive lock keeps every other
        // connection out until the file has its new name.
        if (LowerAscii(FirstText(db.get(), "PRAGMA journal_mode = DELETE;")) != "delete" ||
            sqlite3_exec(db.get(), "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false;
        }
    }
    Remove(to);
    for (const char* sidecar : Sidecars) {
        Remove(to + sidecar);
    }
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        return false;
    }
    if (!db) {
        // Not readable with the key, so nothing could be settled: its log or journal goes with it.
        for (const char* sidecar : {"-wal", "-journal"}) {
            if (Exists(from + sidecar)) {
                fs::rename(from + sidecar, to + sidecar, error);
            }
        }
    }
    if (db) {
        sqlite3_exec(db.get(), "ROLLBACK;", nullptr, nullptr, nullptr);
        db.reset();
    }
    RemoveDatabaseSidecars(from);
    SyncFolder(from);
    SyncFolder(to);
    return true;
}

void RemoveDatabaseSidecars(const std::string& path) {
    for (const char* sidecar : Sidecars) {
        Remove(path + sidecar);
    }
}

namespace {

// The temporary files of backups under way, one path a line, in a list beside the database. A
// backup that is killed cannot remove its own file; the next backup finds it here (whatever its
// destination) and removes it, once the lock that a running backup holds on its file is free.
class PendingBackups {
public:
    explicit PendingBackups(const std::string& source)
        : m_fd(::open((fs::path(source).parent_path() / ".backups-under-way").c_str(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_EX);
        }
    }
    ~PendingBackups() {
        if (m_fd >= 0) {
            ::close(m_fd);  // releases the lock
        }
    }
    PendingBackups(const PendingBackups&) = delete;
    PendingBackups& operator=(const PendingBackups&) = delete;

    // True while a backup holds its file locked.
    static bool StillWrittenPath(const std::string& part) {
        const int fd = ::open(part.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return locked;
    }

    // Removes the files of backups that are no longer running; keeps `own` (when given) listed.
    void RemoveLeftovers(const std::string& own) {
        std::vector<std::string> kept;
        for (const std::string& part : Read()) {
            if (part == own) {
                continue;
            }
            if (StillWrittenPath(part)) {
                kept.push_back(part);
            } else {
                Remove(part);
                RemoveDatabaseSidecars(part);
            }
        }
        if (!own.empty()) {
            kept.push_back(own);
        }
        Write(kept);
    }

private:
    std::vector<std::string> Read() const {
        std::vector<std::string> parts;
        if (m_fd < 0) {
            return parts;
        }
        std::string text;
        char buffer[4096];
        ssize_t got = 0;
        ::lseek(m_fd, 0, SEEK_SET);
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0 && text.size() < (1u << 20)) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // Only temporary files of backups: this list never names anything else for removal.
            if (line.size() > 5 && line.compare(line.size() - 5, 5, ".part") == 0) {
                parts.push_back(line);
            }
        }
        return parts;
    }
    void Write(const std::vector<std::string>& parts) const {
        if (m_fd < 0) {
            return;
        }
        std::string text;
        for (const std::string& part : parts) {
            text += part + "\n";
        }
        if (::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0) {
            // A list that could not be written only leaves a stale .part file for the next backup.
            [[maybe_unused]] const ssize_t written = ::write(m_fd, text.data(), text.size());
        }
    }
    int m_fd;
};

}  // namespace

void BackupDatabase(const std::string& source, const std::string& key, const std::string& destination,
                    const std::function<void()>& onProgress) {
    for (const std::string& own : {source, source + "-wal", source + "-shm", source + "-journal"}) {
        if (SameFile(destination, own)) {
            throw std::runtime_error("不能覆盖数据库文件 \"" + source + "\"");
        }
    }
    Connection db = OpenKeyed(source, key);
    if (!db) {
        throw std::runtime_error("无法打开数据库文件 \"" + source + "\"");
    }
    // Written beside the destination under another name, then renamed: a failed copy never
    // looks like a whole one, and a link at the destination is replaced, not followed.
    // The file is listed as under way and locked while it is written, so that it is removed when
    // the backup fails, or by the next backup when this one is killed.
    const std::string part = fs::absolute(destination).lexically_normal().string() + ".part";
    {
        PendingBackups pending(source);
        if (PendingBackups::StillWrittenPath(part)) {
            throw WriteError(destination, "another backup to this file is under way");
        }
        Remove(part);
        RemoveDatabaseSidecars(part);
        pending.RemoveLeftovers(part);
    }
    int descriptor = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        PendingBackups(source).RemoveLeftovers({});
        throw WriteError(destination, std::strerror(errno));
    }
    ::flock(descriptor, LOCK_EX);
    auto fail = [&](const std::string& reason) {
        db.reset();
        Remove(part);
        RemoveDatabaseSidecars(part);
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        PendingBackups(source).RemoveLeftovers({});
        return WriteError(destination, reason);
    };
    sqlite3_progress_handler(db.get(), 1000, CallProgress, const_cast<std::function<void()>*>(&onProgress));
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "ATTACH DATABASE ? AS backup KEY ?;", -1, &raw, nullptr) != SQLITE_OK) {
        throw fail(sqlite3_errmsg(db.get()));
    }
    std::unique_ptr<sqlite3_stmt, StatementCloser> attach(raw);
    sqlite3_bind_text(raw, 1, part.data(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(raw, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(raw) != SQLITE_DONE) {
        throw fail(sqlite3_errmsg(db.get()));
    }
    attach.reset();
    // One transaction: every table is read from the same snapshot, so the copy holds each commit
    // whole or not at all, however many commits other connections make meanwhile.
    if (sqlite3_exec(db.get(),
                     "PRAGMA backup.synchronous = FULL; BEGIN; SELECT sqlcipher_export('backup'); COMMIT;",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db.get());
        sqlite3_exec(db.get(), "ROLLBACK;", nullptr, nullptr, nullptr);
        throw fail(message);
    }
    sqlite3_exec(db.get(), "DETACH DATABASE backup;", nullptr, nullptr, nullptr);
    db.reset();
    // The file written must be the one created above, not something put in its place.
    struct stat written {};
    struct stat named {};
    if (::fstat(descriptor, &written) != 0 || ::lstat(part.c_str(), &named) != 0 ||
        written.st_dev != named.st_dev || written.st_ino != named.st_ino) {
        throw fail("the file was replaced while it was written");
    }
    if (::fsync(descriptor) != 0) {
        throw fail(std::strerror(errno));
    }
    std::error_code error;
    fs::rename(part, destination, error);
    if (error) {
        throw fail(error.message());
    }
    ::close(descriptor);
    descriptor = -1;
    PendingBackups(source).RemoveLeftovers({});
    SyncFolder(destination);
}

}  // namespace core

/*
 * Re-encrypts the main database, and the misc database when present, under a new key, then writes
 * that key to the key file that Config.ini names. ChangeDatabaseKey first checks that every file
 * opens with its current key. Each file is then exported into "<path>.newkey" by a connection that
 * keeps holding the old file's exclusive lock, and each copy is checked. Once all copies pass,
 * each original is renamed to its safety copy and the new copy takes its name. After that the
 * locks are released and the key file and Config.ini are written. Finally the key is read back the
 * way the programs read it, and each file is opened with it. TUndo snapshots the key file and
 * Config.ini before any of this and records each swap, so any failure puts the old files and
 * settings back.
 */
#include "core/DatabaseKeyChange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "core/AsciiText.h"
#include "core/ConfigStore.h"
#include "core/DatabaseFiles.h"
#include "core/DatabaseKey.h"
#include "core/PrivateFile.h"

namespace fs = std::filesystem;

namespace core {

namespace {

using Reason = KeyChangeError::Reason;

// When Config.ini names no key file, KeyChangeTarget places the key in the program folder under
// this name, and WriteNewKey writes the name into Config.ini.
constexpr const char* DefaultKeyFileName = "db.key";

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// A file and the key it opens with now.
struct TKeyedFile {
    std::string path;
    std::string key;
};

// symlink_status makes a dangling link count as existing; an error reading the status counts as
// absent.
bool Exists(const std::string& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// Removes the file and its "-wal", "-shm" and "-journal" files, ignoring errors, including for
// paths that were never there.
void RemoveWithSidecars(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
    RemoveDatabaseSidecars(path);
}

// The directory fsync makes preceding renames in that folder durable; an empty parent means the
// current folder, and a folder that cannot be opened is skipped.
void SyncFolder(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Returns the first column of the first row, or an empty string when the statement fails, returns
// no row, or returns NULL, so callers compare against an expected word and treat empty as failure.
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

// Opens an existing file read-write with the key; nothing when the key does not open it, with
// `busy` set when that is because another connection holds the file.
Connection OpenWithKey(const std::string& path, const std::string& key, bool* busy = nullptr) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK || sqlite3_key(raw, key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
        return nullptr;
    }
    // A lock held briefly by another connection is waited for up to 1000 ms before the read
    // reports busy.
    sqlite3_busy_timeout(raw, 1000);
    // SQLCipher checks the key only when the first page is read.
    const int read = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (read != SQLITE_OK) {
        // Masking drops the extended code: SQLITE_BUSY_RECOVERY (261) & 0xff gives 5, which is
        // SQLITE_BUSY.
        if (busy != nullptr) {
            *busy = (read & 0xff) == SQLITE_BUSY || (read & 0xff) == SQLITE_LOCKED;
        }
        return nullptr;
    }
    return db;
}

// quick_check returns the single row "ok" for an intact file; any other first row, or an empty
// result from a failed open, means false.
bool OpensWholeWith(const std::string& path, const std::string& key) {
    Connection db = OpenWithKey(path, key);
    return db && LowerAscii(FirstText(db.get(), "PRAGMA quick_check;")) == "ok";
}

// nullopt is returned for a missing or non-regular file, so Restore can tell "did not exist"
// (delete it) from "existed but was empty" (rewrite it).
std::optional<std::string> ReadWhole(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The owner a file made here gets: run as root on the service's folder, the files must stay the
// service user's, or the service could no longer open them.
struct TOwner {
    uid_t user = 0;
    gid_t group = 0;
};

// Only when running as root: otherwise nullopt, GiveTo does nothing, and new files keep the
// creating user as owner.
std::optional<TOwner> OwnerOf(const std::string& path) {
    struct stat status {};
    if (::geteuid() != 0 || ::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return TOwner{status.st_uid, status.st_gid};
}

void GiveTo(const std::string& path, const std::optional<TOwner>& owner) {
    // lchown changes a link itself rather than what it points to.
    if (owner && ::lchown(path.c_str(), owner->user, owner->group) != 0) {
        throw KeyChangeError(Reason::Failed,
                             "cannot give \"" + path + "\" its owner back: " + std::strerror(errno));
    }
}

// Writes the export of `file` under newKey into "<file>.newkey" and returns the connection that holds
// the old file's exclusive lock from then on, so nothing written meanwhile is left behind in it.
Connection ExportUnderKey(const TKeyedFile& file, const std::string& newKey) {
    // A copy left by an earlier run is removed first, so the O_EXCL create below can succeed.
    const std::string copy = file.path + NewCopySuffix;
    RemoveWithSidecars(copy);
    // O_EXCL|O_NOFOLLOW makes this a fresh 0600 file, or a failure if anything already sits at the
    // name; it is closed at once because ATTACH reopens it by name, and it is given its owner
    // before any page is written.
    const int descriptor = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        throw KeyChangeError(Reason::Failed, "cannot create \"" + copy + "\": " + std::strerror(errno));
    }
    ::close(descriptor);
    GiveTo(copy, OwnerOf(file.path));
    bool busy = false;
    Connection db = OpenWithKey(file.path, file.key, &busy);
    const std::string inUse = "\"" + file.path + "\" is in use by another program; stop it and try again";
    if (!db) {
        throw KeyChangeError(busy ? Reason::InUse : Reason::BadInput,
                             busy ? inUse : "\"" + file.path + "\" does not open with the key in use");
    }
    // Out of the write-ahead log into one file: refused while any other connection has it open.
    if (LowerAscii(FirstText(db.get(), "PRAGMA journal_mode = DELETE;")) != "delete") {
        throw KeyChangeError(Reason::InUse, inUse);
    }
    sqlite3_stmt* raw = nullptr;
    // The KEY clause encrypts only the attached copy with newKey; main stays readable with the old
    // key.
    if (sqlite3_prepare_v2(db.get(), "ATTACH DATABASE ? AS rekeyed KEY ?;", -1, &raw, nullptr) != SQLITE_OK) {
        throw KeyChangeError(Reason::Failed, sqlite3_errmsg(db.get()));
    }
    std::unique_ptr<sqlite3_stmt, StatementCloser> attach(raw);
    sqlite3_bind_text(raw, 1, copy.data(), static_cast<int>(copy.size()), SQLITE_TRANSIENT);
    // Bound as bytes: the key is used as given, whatever its characters.
    sqlite3_bind_blob(raw, 2, newKey.data(), static_cast<int>(newKey.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(raw) != SQLITE_DONE) {
        throw KeyChangeError(Reason::Failed, sqlite3_errmsg(db.get()));
    }
    attach.reset();
    // BEGIN EXCLUSIVE fails while any other connection reads or writes the file, which is reported
    // as InUse.
    if (!Exec(db.get(), "PRAGMA rekeyed.synchronous = FULL;") || !Exec(db.get(), "BEGIN EXCLUSIVE;")) {
        throw KeyChangeError(Reason::InUse, inUse);
    }
    // data_version is recorded before the commit lets the lock go, so a write by another
    // connection in the gap before relocking shows up as a different value.
    const std::string version = FirstText(db.get(), "PRAGMA main.data_version;");
    if (!Exec(db.get(), "SELECT sqlcipher_export('rekeyed'); COMMIT;")) {
        const std::string message = sqlite3_errmsg(db.get());
        Exec(db.get(), "ROLLBACK;");
        throw KeyChangeError(Reason::Failed, "cannot write \"" + copy + "\": " + message);
    }
    Exec(db.get(), "DETACH DATABASE rekeyed;");
    // The lock was let go by the commit: taken again, and the file must be as exported.
    if (!Exec(db.get(), "BEGIN EXCLUSIVE;") || FirstText(db.get(), "PRAGMA main.data_version;") != version) {
        throw KeyChangeError(Reason::InUse, inUse);
    }
    // The transaction stays open on the returned connection; destroying it closes the connection,
    // which rolls the empty transaction back and frees the lock.
    return db;
}

// The owner a new key file gets when there was none: the database folder's (the service's user).
std::optional<TOwner> KeyFileOwner(const std::string& keyFile, const ProgramPaths& paths) {
    // An existing key file keeps its owner; a new one gets the database folder's owner, and both
    // apply only when running as root.
    if (Exists(keyFile)) {
        return OwnerOf(keyFile);
    }
    return OwnerOf(paths.DatabaseFolder());
}

// WritePrivateFile errors become Failed, and ownership is set only after the bytes are written.
void WriteOwned(const std::string& path, const std::string& bytes, const std::optional<TOwner>& owner) {
    try {
        WritePrivateFile(path, bytes);
    } catch (const PrivateFileError& error) {
        throw KeyChangeError(Reason::Failed, error.what());
    }
    GiveTo(path, owner);
}

// Everything here only reads, so a refusal leaves every file untouched; each OpenWithKey result is
// a temporary that closes at once.
std::vector<TKeyedFile> FilesToChange(const ProgramPaths& paths, const std::string& oldKey) {
    const std::string database = paths.DatabasePath();
    std::error_code error;
    if (!fs::is_regular_file(database, error)) {
        throw KeyChangeError(Reason::BadInput, "no database at " + database);
    }
    std::vector<TKeyedFile> files;
    bool busy = false;
    if (!OpenWithKey(database, oldKey, &busy)) {
        throw KeyChangeError(busy ? Reason::InUse : Reason::BadInput,
                             "\"" + database + "\" does not open with the key in use");
    }
    files.push_back({database, oldKey});
    // The shipped template store may still be under the build's key (the programs fall back to it).
    const std::string misc = paths.MiscDatabasePath();
    // The misc file is tried with oldKey, then with DatabaseKey(); whichever key opens it is
    // recorded, and its export reads with that key.
    if (fs::is_regular_file(misc, error)) {
        if (OpenWithKey(misc, oldKey)) {
            files.push_back({misc, oldKey});
        } else if (OpenWithKey(misc, DatabaseKey())) {
            files.push_back({misc, DatabaseKey()});
        } else {
            throw KeyChangeError(
                Reason::BadInput,
                "\"" + misc + "\" opens neither with the key in use nor with the build's key");
        }
    }
    for (const TKeyedFile& file : files) {
        // A leftover safety copy may be the only copy under the old key, so the change refuses
        // rather than overwrite it.
        if (Exists(file.path + SafetyCopySuffix)) {
            throw KeyChangeError(Reason::Failed, "an earlier key change was cut short: \"" + file.path +
                                                     SafetyCopySuffix +
                                                     "\" is that file under the old key. "
                                                     "Remove it once the programs open \"" +
                                                     file.path + "\", or put it back in its place.");
        }
    }
    return files;
}

// Everything the key change replaced, to put back when it cannot finish.
class TUndo {
public:
    // The key file and Config.ini are snapshotted before anything is written; nullopt records that
    // a file did not exist.
    TUndo(const ProgramPaths& paths, std::string keyFile)
        : m_paths(paths),
          m_keyFile(std::move(keyFile)),
          m_keyFileBytes(ReadWhole(m_keyFile)),
          m_configBytes(ReadWhole(paths.ConfigPath())) {}

    // Called right after the original is renamed aside, so Run moves back only what was actually
    // moved.
    void Swapped(const std::string& path) { m_swapped.push_back(path); }

    void Run(const std::vector<TKeyedFile>& files) noexcept {
        // Runs in reverse order of swapping: whatever now holds the name is removed and the safety
        // copy is renamed back, with errors ignored so the remaining files are still restored.
        for (auto file = m_swapped.rbegin(); file != m_swapped.rend(); ++file) {
            RemoveWithSidecars(*file);
            std::error_code ignored;
            fs::rename(*file + SafetyCopySuffix, *file, ignored);
        }
        // New copies are removed for every file, including any that were never swapped.
        for (const TKeyedFile& file : files) {
            RemoveWithSidecars(file.path + NewCopySuffix);
        }
        try {
            Restore(m_keyFile, m_keyFileBytes);
            Restore(m_paths.ConfigPath(), m_configBytes);
        } catch (const std::exception&) {
            // The databases are back under the old key; the message says what failed first.
        }
    }

private:
    // Does nothing when the bytes are unchanged, deletes a file that did not exist before, and
    // otherwise rewrites the file with its current owner.
    static void Restore(const std::string& path, const std::optional<std::string>& bytes) {
        const std::optional<std::string> now = ReadWhole(path);
        if (now == bytes) {
            return;
        }
        if (!bytes) {
            std::error_code ignored;
            fs::remove(path, ignored);
            return;
        }
        WriteOwned(path, *bytes, OwnerOf(path));
    }

    const ProgramPaths& m_paths;
    std::string m_keyFile;
    std::optional<std::string> m_keyFileBytes;
    std::optional<std::string> m_configBytes;
    std::vector<std::string> m_swapped;
};

void WriteNewKey(const ProgramPaths& paths, const std::string& keyFile, const std::string& newKey) {
    // The trailing "\n" is stripped again by ReadKeyFile; the file is owner-only because
    // WritePrivateFile creates it that way.
    WriteOwned(keyFile, newKey + "\n", KeyFileOwner(keyFile, paths));
    // Only an absent entry is added: a name already present is what KeyChangeTarget resolved
    // keyFile from. The owner is captured before the rewrite so it can be restored afterwards.
    if (ConfigStore(paths.ConfigPath()).Read().databaseKeyFile.empty()) {
        const std::optional<TOwner> owner = OwnerOf(paths.ConfigPath());
        try {
            ConfigStore(paths.ConfigPath()).SetGlobalValue("DatabaseKeyFile", DefaultKeyFileName);
        } catch (const std::exception& error) {
            throw KeyChangeError(Reason::Failed, error.what());
        }
        GiveTo(paths.ConfigPath(), owner);
    }
}

// As every program will: the key read from the key file that Config.ini names.
void CheckNewKeyOpens(const ProgramPaths& paths, const std::vector<TKeyedFile>& files,
                      const std::string& newKey) {
    // Reading back through ChooseDatabaseKey checks the Config.ini entry, the key file's mode and
    // the newline stripping all at once.
    const std::string readBack = ChooseDatabaseKey(ConfiguredKeyFile(paths)).key;
    if (readBack != newKey) {
        throw KeyChangeError(Reason::Failed, "the key file does not give the new key back");
    }
    for (const TKeyedFile& file : files) {
        if (!OpensWholeWith(file.path, readBack)) {
            throw KeyChangeError(Reason::Failed, "\"" + file.path + "\" does not open with the new key");
        }
    }
}

}  // namespace

// With no name in Config.ini this is ProgramFolder() + "db.key".
std::string KeyChangeTarget(const ProgramPaths& paths) {
    const std::string named = ConfiguredKeyFile(paths);
    return named.empty() ? paths.ProgramFolder() + DefaultKeyFileName : named;
}

std::string ChangeDatabaseKey(const ProgramPaths& paths, const std::string& oldKey,
                              const std::string& newKey) {
    // Both input checks run before any file is opened.
    if (newKey.empty()) {
        throw KeyChangeError(Reason::BadInput, "the new key is empty");
    }
    if (newKey == oldKey) {
        throw KeyChangeError(Reason::BadInput, "the new key is the key in use");
    }
    const std::vector<TKeyedFile> files = FilesToChange(paths, oldKey);
    const std::string keyFile = KeyChangeTarget(paths);
    TUndo undo(paths, keyFile);
    try {
        // Each connection keeps its old file exclusively locked until every name has been switched
        // over.
        std::vector<Connection> holders;
        for (const TKeyedFile& file : files) {
            holders.push_back(ExportUnderKey(file, newKey));
            if (!OpensWholeWith(file.path + NewCopySuffix, newKey)) {
                throw KeyChangeError(Reason::Failed,
                                     "the copy of \"" + file.path + "\" under the new key is damaged");
            }
        }
        // Renamed while the old files are locked: the names then lead to the new files only.
        for (const TKeyedFile& file : files) {
            // The throwing form of rename is used here; its filesystem_error is turned into Failed
            // below, after the undo has run.
            fs::rename(file.path, file.path + SafetyCopySuffix);
            undo.Swapped(file.path);
            // Any "-wal", "-shm" or "-journal" file at the name belongs to the old file and must
            // not be applied to the new one.
            RemoveDatabaseSidecars(file.path);
            fs::rename(file.path + NewCopySuffix, file.path);
            SyncFolder(file.path);
        }
        // Locks are released only after every name points at its new file.
        holders.clear();
        WriteNewKey(paths, keyFile, newKey);
        CheckNewKeyOpens(paths, files, newKey);
    } catch (const KeyChangeError&) {
        undo.Run(files);
        throw;
    } catch (const std::exception& error) {
        undo.Run(files);
        throw KeyChangeError(Reason::Failed, error.what());
    }
    // Safety copies are removed only after the new key has been read back and every file opens
    // with it.
    for (const TKeyedFile& file : files) {
        RemoveWithSidecars(file.path + SafetyCopySuffix);
    }
    return keyFile;
}

}  // namespace core

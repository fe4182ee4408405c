#pragma once
// Moving and copying the questionnaire database as whole files. With the write-ahead log the last
// commits of a database may sit in its "-wal" file beside it, so a file is never moved or copied
// byte for byte while it is in use: it is moved once no connection holds it and its log is empty,
// and copied as an export under the same key from a consistent read.

#include <functional>
#include <string>

namespace core {

// Two spellings of one file (relative parts, links) count as the same file.
bool SameFile(const std::string& first, const std::string& second);

// Moves the database file at `from` to `to` (replacing a file there and whatever "-wal",
// "-shm" or "-journal" files it had), as one self-contained file in rollback-journal mode. False,
// with the file left where it was, when another connection holds it open. A file that does not
// open with the key is moved as it is, with its log or journal beside it.
bool MoveDatabaseFile(const std::string& from, const std::string& to, const std::string& key);

// Removes the "-wal", "-shm" and "-journal" files at a path where another database file is about
// to be put: they belong to the file that was there. Only while no connection uses the path.
void RemoveDatabaseSidecars(const std::string& path);

// Writes everything committed in the database at `source` when the copy begins into a new file at
// `destination`, encrypted with the same key: one file in rollback-journal mode, readable by its
// owner only (0600), put in place by a rename (never written through a link). Writers go on
// meanwhile. `onProgress` is called now and then while the copy runs. Throws std::runtime_error
// with a message for the administrator; a failed copy leaves nothing at `destination`.
void BackupDatabase(const std::string& source, const std::string& key, const std::string& destination,
                    const std::function<void()>& onProgress = {});

}  // namespace core

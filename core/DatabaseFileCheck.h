#pragma once
// A read-only look at a database file before the program trusts it: it opens with the key, its
// pages are intact and its newest DBVersion row is named "Questionnaire". The file is never
// written (a plain file is not encrypted on the way, unlike an ordinary connection). A file in
// write-ahead-log mode is read with the commits still in its log; SQLite needs its "-wal" and
// "-shm" files for that and creates them (empty) beside a file that has none.

#include <string>

#include "core/AdminPrompt.h"
#include "core/LogFile.h"

namespace core {

enum class DatabaseFileState { Valid, NotQuestionnaire, Unreadable };

// Quick: opens with the key and reads the version row (the start-up check). Full: also every page
// through PRAGMA integrity_check (a file chosen for restore, before anything is moved).
enum class DatabaseFileDepth { Quick, Full };

struct DatabaseFileReport {
    DatabaseFileState state = DatabaseFileState::Unreadable;
    std::string error;  // why an unreadable file was refused
};

DatabaseFileReport InspectDatabaseFile(const std::string& path, const std::string& key,
                                       DatabaseFileDepth depth = DatabaseFileDepth::Full);

// InspectDatabaseFile with the refusals told to the administrator: "数据库文件 "path" 非法。" for a
// file of another kind, "数据库文件 "path" 非法：" CR LF + the error (also logged) for one that
// cannot be read.
bool CheckDatabaseFile(const std::string& path, const std::string& key, IAdminPrompt& prompt, TLogFile& log,
                       DatabaseFileDepth depth = DatabaseFileDepth::Full);

// True, after telling the administrator "数据库 "path" 不存在。", when no file lies at path. Checked
// before a connection is opened, since opening creates a missing file.
bool DatabaseMissing(const std::string& path, IAdminPrompt& prompt);

}  // namespace core

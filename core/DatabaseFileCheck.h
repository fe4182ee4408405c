#pragma once
// A read-only look at a database file before the program trusts it: it opens with the key, its
// pages are intact and its newest DBVersion row is named "Questionnaire". The file is never
// written (a plain file is not encrypted on the way, unlike an ordinary connection).

#include <string>

#include "core/AdminPrompt.h"
#include "core/LogFile.h"

namespace core {

enum class DatabaseFileState { Valid, NotQuestionnaire, Unreadable };

struct DatabaseFileReport {
    DatabaseFileState state = DatabaseFileState::Unreadable;
    std::string error;  // why an unreadable file was refused
};

DatabaseFileReport InspectDatabaseFile(const std::string& path, const std::string& key);

// InspectDatabaseFile with the refusals told to the administrator: "数据库文件 "path" 非法。" for a
// file of another kind, "数据库文件 "path" 非法：" CR LF + the error (also logged) for one that
// cannot be read.
bool CheckDatabaseFileReadOnly(const std::string& path, const std::string& key, IAdminPrompt& prompt,
                               TLogFile& log);

}  // namespace core

/*
 * Decides whether a file on disk is a readable questionnaire database. InspectDatabaseFile opens
 * it read-only, applies the key, forces a first page read and optionally runs the integrity check.
 * It then reads the newest DBVersion name into a report. CheckDatabaseFile turns that report into
 * yes or no plus a message for the administrator.
 */
#include "core/DatabaseFileCheck.h"

#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace core {

namespace {

struct Closer {
    // Used by the unique_ptr below, so every return and exception closes the handle.
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// First column of the first row as text; empty when there is no row. Throws on an error.
std::string FirstText(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    std::string text;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        // A NULL value gives a null pointer here and leaves the text empty.
        if (const auto* value = sqlite3_column_text(statement, 0)) {
            text = reinterpret_cast<const char*>(value);
        }
    } else if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        throw std::runtime_error(message);
    }
    sqlite3_finalize(statement);
    return text;
}

}  // namespace

DatabaseFileReport InspectDatabaseFile(const std::string& path, const std::string& key,
                                       DatabaseFileDepth depth) {
    DatabaseFileReport report;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        report.error = "Failed to open database \"" + path + "\" : file not found";
        return report;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Wrapped before rc is checked, since sqlite3_open_v2 may hand back a handle even when it
    // fails, and that handle must still be closed.
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK) {
        report.error =
            "Failed to open database \"" + path + "\" : " + (raw ? sqlite3_errmsg(raw) : "out of memory");
        return report;
    }
    try {
        if (!key.empty() && sqlite3_key(raw, key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(raw));
        }
        // SQLCipher checks the key only when the first page is read.
        FirstText(raw, "SELECT count(*) FROM sqlite_master;");
        const std::string integrity =
            depth == DatabaseFileDepth::Full ? FirstText(raw, "PRAGMA integrity_check;") : "ok";
        if (integrity != "ok") {
            throw std::runtime_error("integrity check: " + integrity);
        }
        const bool hasVersions =
            !FirstText(raw, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'DBVersion';")
                 .empty();
        const std::string name =
            hasVersions ? FirstText(raw, "SELECT Name FROM DBVersion ORDER BY UpdateDate DESC LIMIT 1;") : "";
        report.state =
            name == "Questionnaire" ? DatabaseFileState::Valid : DatabaseFileState::NotQuestionnaire;
    } catch (const std::exception& failure) {
        report.state = DatabaseFileState::Unreadable;
        report.error = "Failed to open database \"" + path + "\" : " + failure.what();
    }
    return report;
}

bool CheckDatabaseFile(const std::string& path, const std::string& key, IAdminPrompt& prompt, TLogFile& log,
                       DatabaseFileDepth depth) {
    const DatabaseFileReport report = InspectDatabaseFile(path, key, depth);
    switch (report.state) {
        case DatabaseFileState::Valid:
            return true;
        case DatabaseFileState::NotQuestionnaire:
            // A readable file of the wrong kind is told to the administrator but not logged.
            prompt.Tell(MessageKind::Error, "数据库文件 \"" + path + "\" 非法。");
            return false;
        case DatabaseFileState::Unreadable:
            break;
    }
    // Reached for Unreadable after the switch; the logged text is the same error the administrator
    // is told.
    log.Log(report.error);
    prompt.Tell(MessageKind::Error, "数据库文件 \"" + path + "\" 非法：\r\n" + report.error);
    return false;
}

bool DatabaseMissing(const std::string& path, IAdminPrompt& prompt) {
    std::error_code error;
    // exists with an error_code returns false when the check itself fails, so such a path is also
    // reported missing.
    if (std::filesystem::exists(path, error)) {
        return false;
    }
    prompt.Tell(MessageKind::Error, "数据库 \"" + path + "\" 不存在。");
    return true;
}

}  // namespace core

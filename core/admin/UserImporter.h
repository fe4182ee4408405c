#pragma once
// Registers the users of a validated sheet: the passwords are hashed first, spread over the
// processors (each Argon2id hash takes a noticeable fraction of a second), then every row is
// inserted in one transaction, so either all users of the sheet are registered or none.

#include <functional>
#include <string>

#include "core/LogFile.h"
#include "core/SqliteConnection.h"
#include "core/admin/ImportSheet.h"

namespace core::admin {

inline constexpr const char* ImportSucceeded = "用户导入成功。";
inline constexpr const char* ImportFailed = "用户导入失败，未导入任何用户。";

// done of total steps; called on the calling thread.
using TImportProgress = std::function<void(int done, int total)>;

struct TImportOutcome {
    bool succeeded = false;
    int imported = 0;
    std::string error;  // the logged error text when the import failed
};

class TUserImporter {
public:
    TUserImporter(TSqliteConnection& connection, TLogFile& log) : m_connection(connection), m_log(log) {}

    // Inserts one User row per sheet row 1..n-1 of a sheet that passed the validation. The
    // progress counts the hashes, then the inserts as one last step. Errors are logged and
    // leave no row of this sheet behind.
    TImportOutcome Import(const TImportSheet& sheet, const TImportProgress& progress = {});

    // Threads used for hashing; 0 (the default) means one per processor.
    void SetThreadCount(unsigned threads) { m_threads = threads; }

private:
    std::vector<std::string> HashPasswords(const TImportSheet& sheet, const TImportProgress& progress) const;
    void InsertRows(const TImportSheet& sheet, const std::vector<std::string>& hashes);

    TSqliteConnection& m_connection;
    TLogFile& m_log;
    unsigned m_threads = 0;
};

}  // namespace core::admin

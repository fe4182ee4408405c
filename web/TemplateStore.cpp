/*
 * Opens the template store once per object and answers template reads through that connection; the
 * constructor tries the given key, then the built-in one, and Open forces a read so a wrong key
 * fails there rather than in a later ReadTemplate.
 */
#include "web/TemplateStore.h"

#include <filesystem>
#include <stdexcept>

#include "core/DatabaseKey.h"

namespace web {

TTemplateStore::TTemplateStore(const std::string& path, const std::string& key) {
    if (!std::filesystem::is_regular_file(path)) {
        throw std::runtime_error("Template store \"" + path + "\" not found");
    }
    try {
        m_connection = Open(path, key);
    } catch (const core::SqliteError&) {
        const std::string buildKey = core::DatabaseKey();
        // When both keys are the same, a retry cannot help, so the first error is passed on.
        if (buildKey == key) {
            throw;
        }
        m_connection = Open(path, buildKey);
    }
}

std::unique_ptr<core::TSqliteConnection> TTemplateStore::Open(const std::string& path,
                                                              const std::string& key) {
    auto connection = std::make_unique<core::TSqliteConnection>(path, core::DefaultBusyTimeoutMs, key);
    // A wrong key shows only on the first read.
    connection->GetTableInt("SELECT COUNT(*) FROM sqlite_master");
    return connection;
}

std::string TTemplateStore::ReadTemplate(const std::string& templateName, const std::string& fileName) {
    return m_connection->GetTableString(
        "SELECT Content FROM WebPage WHERE TemplateName = ? AND FileName = ? ORDER BY rowid LIMIT 1",
        {templateName, fileName});
}

}  // namespace web

#include "web/TemplateStore.h"

#include <filesystem>
#include <stdexcept>

namespace web {

TTemplateStore::TTemplateStore(const std::string& path, const std::string& key) {
    if (!std::filesystem::is_regular_file(path)) {
        throw std::runtime_error("Template store \"" + path + "\" not found");
    }
    m_connection = std::make_unique<core::TSqliteConnection>(path, core::DefaultBusyTimeoutMs, key);
}

std::string TTemplateStore::ReadTemplate(const std::string& templateName, const std::string& fileName) {
    return m_connection->GetTableString(
        "SELECT Content FROM WebPage WHERE TemplateName = ? AND FileName = ? ORDER BY rowid LIMIT 1",
        {templateName, fileName});
}

}  // namespace web

#pragma once
// The template store Database/Misc.db (table WebPage), read through one short-lived connection.
// The program never creates or changes the store.

#include <memory>
#include <string>

#include "core/SqliteConnection.h"

namespace web {

class TTemplateStore {
public:
    // Opens the store with the database's key, else with the key the build writes it under (the
    // variable or the built-in key): a program folder that moved its database to a key file keeps
    // the shipped store, which holds only the page templates. Throws SqliteError when neither key
    // opens it and std::runtime_error when the file does not exist (opening would otherwise create
    // an empty store).
    TTemplateStore(const std::string& path, const std::string& key);

    // Content of the first WebPage row of the template and file name; empty when there is none.
    // Throws SqliteError.
    std::string ReadTemplate(const std::string& templateName, const std::string& fileName);

private:
    static std::unique_ptr<core::TSqliteConnection> Open(const std::string& path, const std::string& key);

    std::unique_ptr<core::TSqliteConnection> m_connection;
};

}  // namespace web

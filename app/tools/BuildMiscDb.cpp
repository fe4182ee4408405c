// Writes the template store Database/Misc.db from the template sources of site/templates: one
// WebPage row per .htm file under the template name "Default", encrypted with the key in force
// (core::DatabaseKey). The sources are UTF-8; the connection stores them as GBK.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/DatabaseKey.h"
#include "core/Gbk.h"
#include "core/SqliteConnection.h"
#include "web/TemplateSources.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* TemplateName = "Default";

struct TemplateFile {
    std::string fileName;
    std::string content;
};

std::vector<TemplateFile> ReadTemplates(const fs::path& folder) {
    // In file-name order, so that the same sources give the same rows on every machine.
    std::vector<TemplateFile> files;
    for (auto& [fileName, content] : web::ReadTemplateSources(folder.string())) {
        files.push_back({fileName, std::move(content)});
    }
    if (files.empty()) {
        throw std::runtime_error("no .htm templates in " + folder.string());
    }
    return files;
}

void WriteStore(const fs::path& path, const std::vector<TemplateFile>& files, const std::string& key) {
    core::TSqliteConnection connection(path.string(), core::DefaultBusyTimeoutMs, key);
    connection.BeginTransaction();
    connection.Execute(
        "CREATE TABLE WebPage (WebPageID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "TemplateName VARCHAR(20) NOT NULL, FileName VARCHAR(50) NOT NULL, Content TEXT NULL)");
    for (const TemplateFile& file : files) {
        connection.Execute("INSERT INTO WebPage (TemplateName, FileName, Content) VALUES (?, ?, ?)",
                           {std::string(TemplateName), file.fileName, file.content});
    }
    connection.Commit();
}

void BuildStore(const fs::path& templateFolder, const fs::path& output, const std::string& key) {
    const std::vector<TemplateFile> files = ReadTemplates(templateFolder);
    // Written beside the target and renamed, so a failed run never leaves half a store behind.
    fs::path temporary = output;
    temporary += ".new";
    fs::remove(temporary);
    WriteStore(temporary, files, key);
    fs::rename(temporary, output);
    std::cout << "Misc.db: " << files.size() << " templates written to " << output.string() << "\n";
}

int Usage() {
    std::cerr << "usage: BuildMiscDb --templates FOLDER --out FILE [--key-file FILE]\n"
                 "Writes the template store (table WebPage) from the .htm files of FOLDER, encrypted with\n"
                 "the key of the key file (mode 0600), else the database key (environment variable "
              << core::DatabaseKeyVariable << " or the built-in default).\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string templateFolder;
    std::string output;
    std::string keyFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--templates") {
            templateFolder = argv[i + 1];
        } else if (option == "--out") {
            output = argv[i + 1];
        } else if (option == "--key-file") {
            keyFile = argv[i + 1];
        } else {
            return Usage();
        }
    }
    if (templateFolder.empty() || output.empty() || argc % 2 == 0) {
        return Usage();
    }
    try {
        const std::string key = keyFile.empty() ? core::DatabaseKey() : core::ChooseDatabaseKey(keyFile).key;
        BuildStore(templateFolder, output, key);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "BuildMiscDb: " << error.what() << "\n";
        return 1;
    }
}

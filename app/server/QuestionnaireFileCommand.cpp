#include "app/server/QuestionnaireFileCommand.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/server/CommandDatabase.h"
#include "core/TextHelpers.h"
#include "core/authoring/QuestionInterchange.h"
#include "core/authoring/QuestionnaireFile.h"

namespace app {

namespace {

enum ExitCode { Success = 0, Refused = 1, BadInput = 2 };

// Written beside the target and renamed, so a failed export never leaves half a file under its name.
bool WriteWholeFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file || !file.write(text.data(), static_cast<std::streamsize>(text.size())) || !file.flush()) {
            std::error_code error;
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

int RunExportQuestionnaire(const ServerOptions& options, const std::string& key) {
    CommandDatabase database(options.home, key);
    if (!database.Open()) {
        return Refused;
    }
    core::authoring::TAttachmentStore attachments(database.Db().Connection(), database.Paths().WebFolder());
    core::authoring::TQuestionnaireFile file(database.Db().Connection(), attachments);
    std::string document;
    try {
        document = core::authoring::ExportQuestionFile(file, options.output, *options.exportQuestionnaire);
    } catch (const std::invalid_argument& error) {
        std::cerr << "questionnaire-server: " << error.what() << std::endl;
        return BadInput;
    } catch (const std::exception& error) {
        database.Log().Log(error.what());
        std::cerr << "questionnaire-server: export failed: " << error.what() << std::endl;
        return Refused;
    }
    if (!WriteWholeFile(options.output, document)) {
        std::cerr << "questionnaire-server: cannot write " << options.output << std::endl;
        return BadInput;
    }
    std::cout << options.output << std::endl;
    return Success;
}

int RunImportQuestionnaire(const ServerOptions& options, const std::string& key) {
    std::ifstream input(options.importQuestionnaire, std::ios::binary);
    if (!input) {
        std::cerr << "questionnaire-server: cannot read " << options.importQuestionnaire << std::endl;
        return BadInput;
    }
    std::ostringstream text;
    text << input.rdbuf();
    CommandDatabase database(options.home, key);
    if (!database.Open()) {
        return Refused;
    }
    core::authoring::TAttachmentStore attachments(database.Db().Connection(), database.Paths().WebFolder());
    core::authoring::TQuestionnaireFile file(database.Db().Connection(), attachments);
    try {
        core::authoring::TInterchangeSettings settings;
        settings.title = options.title;
        settings.strict = options.importStrict;
        const core::authoring::TQuestionFileImport result = core::authoring::ImportQuestionFile(
            file, options.importQuestionnaire, text.str(), settings, core::NowText());
        for (const std::string& skipped : result.skipped) {
            std::cerr << options.importQuestionnaire << ": " << skipped << std::endl;
        }
        for (const std::string& fault : result.faults) {
            std::cerr << options.importQuestionnaire << ": " << fault << std::endl;
        }
        if (!result.faults.empty()) {
            std::cerr << "questionnaire-server: nothing was imported" << std::endl;
            return Refused;
        }
        std::cout << result.questionnaireId << std::endl;
        return Success;
    } catch (const std::exception& error) {
        database.Log().Log(error.what());
        std::cerr << "questionnaire-server: import failed, nothing was imported: " << error.what()
                  << std::endl;
        return Refused;
    }
}

}  // namespace

int RunQuestionnaireFileCommand(const ServerOptions& options, const std::string& key) {
    try {
        return options.exportQuestionnaire ? RunExportQuestionnaire(options, key)
                                           : RunImportQuestionnaire(options, key);
    } catch (const std::exception& error) {
        // The database could not be opened (a wrong key, a locked or damaged file).
        std::cerr << "questionnaire-server: " << error.what() << std::endl;
        return Refused;
    }
}

}  // namespace app

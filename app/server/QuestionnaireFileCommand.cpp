/*
 * Exports a questionnaire to a file or imports one from a file; either runs once and ends. Both
 * paths open the folder's database through CommandDatabase and build a TQuestionnaireFile over its
 * connection, with an attachment store in the web folder. RunQuestionnaireFileCommand picks export
 * when an id was given, and import otherwise. Export builds the whole document in memory before
 * writing it with WritePrivateFile, so an export that throws writes nothing. Import reads the file
 * text before opening the database, so an unreadable file is reported without opening it.
 */
#include "app/server/QuestionnaireFileCommand.h"

#include <filesystem>
#include <iostream>

#include "app/server/CommandDatabase.h"
#include "app/server/CommandExitCode.h"
#include "core/DateText.h"
#include "core/PrivateFile.h"
#include "core/authoring/QuestionInterchange.h"
#include "core/authoring/QuestionnaireFile.h"

namespace app {

using namespace command_exit;

namespace {

int RunExportQuestionnaire(const ServerOptions& options, const std::string& key) {
    CommandDatabase database(options.home, key);
    if (!database.Open()) {
        return BadInput;
    }
    core::authoring::TAttachmentStore attachments(database.Db().Connection(), database.Paths().WebFolder());
    core::authoring::TQuestionnaireFile file(database.Db().Connection(), attachments);
    std::string document;
    // ExportQuestionFile fills this with lines that are printed on standard error, each prefixed
    // with the output path, once the file has been written.
    std::vector<std::string> leftOut;
    try {
        document =
            core::authoring::ExportQuestionFile(file, options.output, *options.exportQuestionnaire, leftOut);
    } catch (const std::invalid_argument& error) {
        std::cerr << "questionnaire-server: " << error.what() << std::endl;
        return BadInput;
    } catch (const std::exception& error) {
        database.Log().Log(error.what());
        std::cerr << "questionnaire-server: export failed: " << error.what() << std::endl;
        return BadInput;
    }
    try {
        // Reached only after the export has produced the whole document. A write error from
        // WritePrivateFile is reported on its own line as BadInput.
        core::WritePrivateFile(options.output, document);
    } catch (const core::PrivateFileError& error) {
        std::cerr << "questionnaire-server: " << error.what() << std::endl;
        return BadInput;
    }
    // The left-out lines come after the write, so they are shown only for a file that was actually
    // written.
    for (const std::string& line : leftOut) {
        std::cerr << options.output << ": " << line << std::endl;
    }
    std::cout << options.output << std::endl;
    return Success;
}

int RunImportQuestionnaire(const ServerOptions& options, const std::string& key) {
    std::string text;
    try {
        // The text is read before the database is opened, so a file that cannot be read ends with
        // BadInput without the database ever being opened.
        text = core::authoring::ReadQuestionnaireFileText(options.importQuestionnaire);
    } catch (const core::authoring::QuestionnaireFileError& error) {
        std::cerr << "questionnaire-server: " << error.what() << std::endl;
        return BadInput;
    }
    CommandDatabase database(options.home, key);
    if (!database.Open()) {
        return BadInput;
    }
    core::authoring::TAttachmentStore attachments(database.Db().Connection(), database.Paths().WebFolder());
    core::authoring::TQuestionnaireFile file(database.Db().Connection(), attachments);
    try {
        core::authoring::TInterchangeSettings settings;
        settings.title = options.title;
        settings.strict = options.importStrict;
        const core::authoring::TQuestionFileImport result = core::authoring::ImportQuestionFile(
            file, options.importQuestionnaire, text, settings, core::NowText());
        // Skipped items are printed whether or not the import succeeds. Only the faults decide the
        // outcome.
        for (const std::string& skipped : result.skipped) {
            std::cerr << options.importQuestionnaire << ": " << skipped << std::endl;
        }
        for (const core::authoring::TFileFault& fault : result.faults) {
            std::cerr << options.importQuestionnaire << ": " << fault.Text() << std::endl;
        }
        // A single fault refuses the whole import. Every fault has already been listed, so the run
        // ends with a summary line and Refused.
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
        return BadInput;
    }
}

}  // namespace

int RunQuestionnaireFileCommand(const ServerOptions& options, const std::string& key) {
    try {
        // When exportQuestionnaire is unset, importQuestionnaire is non-empty. Main calls this
        // function only in one of those two cases, and ParseServerOptions lets at most one of them
        // through.
        return options.exportQuestionnaire ? RunExportQuestionnaire(options, key)
                                           : RunImportQuestionnaire(options, key);
    } catch (const std::exception& error) {
        // The database could not be opened (a wrong key, a locked or damaged file).
        std::cerr << "questionnaire-server: " << error.what() << std::endl;
        return BadInput;
    }
}

}  // namespace app

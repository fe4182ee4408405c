/*
 * Exports and imports questionnaire files through the file dialogs and the message box. Each
 * action first asks for a path and returns quietly when the dialog is cancelled or no database is
 * open. It then builds an attachment store and a questionnaire file over the open connection and
 * hands the work to the authoring functions. Exceptions from that work are logged and shown only
 * as a general failure. Left-out questions, file faults and skipped items are appended to the
 * message through WithLines.
 */
#include "console/QuestionnaireFileActions.h"

#include "core/DateText.h"
#include "core/PrivateFile.h"
#include "core/authoring/QuestionInterchange.h"
#include "core/authoring/QuestionnaireFile.h"

namespace console {

namespace {

constexpr const char* ExportFilter = "问卷文件 (*.json);;GIFT 题库 (*.gift);;Aiken 题库 (*.txt)";
constexpr const char* ImportFilter =
    "问卷文件和题库 (*.json *.gift *.txt);;问卷文件 (*.json);;GIFT 题库 (*.gift);;Aiken 题库 (*.txt)";
// A refused file may have many faults; the box shows the first ones.
constexpr std::size_t ShownFaults = 15;

// Appends at most ShownFaults lines, each after a CRLF, plus an ellipsis line when more were
// given. With 20 lines the first 15 appear and then the ellipsis; with exactly 15 all appear and
// there is no ellipsis.
std::string WithLines(std::string message, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size() && i < ShownFaults; ++i) {
        message += "\r\n" + lines[i];
    }
    if (lines.size() > ShownFaults) {
        message += "\r\n……";
    }
    return message;
}

}  // namespace

bool TQuestionnaireFileActions::Export(std::int64_t questionnaireId, const std::string& title) {
    // The suggested file name is the title plus .json. The chosen path is passed to
    // ExportQuestionFile and is also the file written.
    const auto path = m_files.SaveFile({"问卷导出", m_paths.ProgramFolder(), title + ".json", ExportFilter});
    if (!path || !m_database.IsOpen()) {
        return false;
    }
    std::vector<std::string> leftOut;
    try {
        core::authoring::TAttachmentStore attachments(m_database.Db().Connection(), m_paths.WebFolder());
        core::authoring::TQuestionnaireFile questionnaireFile(m_database.Db().Connection(), attachments);
        // Questions that cannot be exported are collected in leftOut rather than failing the
        // export; they are listed in the success message.
        const std::string document =
            core::authoring::ExportQuestionFile(questionnaireFile, *path, questionnaireId, leftOut);
        core::WritePrivateFile(*path, document);
    } catch (const std::exception& error) {
        m_database.Log().Log(error.what());
        m_messages.Tell(core::MessageKind::Warning, "问卷导出失败");
        return false;
    }
    m_messages.Tell(
        core::MessageKind::Information,
        leftOut.empty() ? std::string("问卷导出成功") : WithLines("问卷导出成功，以下题目未导出：", leftOut));
    return true;
}

std::int64_t TQuestionnaireFileActions::Import() {
    const auto path = m_files.OpenFile({"问卷导入", m_paths.ProgramFolder(), "", ImportFilter});
    if (!path || !m_database.IsOpen()) {
        return 0;
    }
    std::string text;
    try {
        // The file is read in its own step so that its own error type can show its Chinese reason
        // to the user instead of only going to the log.
        text = core::authoring::ReadQuestionnaireFileText(*path);
    } catch (const core::authoring::QuestionnaireFileError& error) {
        m_messages.Tell(core::MessageKind::Warning, "问卷导入失败：" + error.Chinese());
        return 0;
    }
    core::authoring::TQuestionFileImport result;
    try {
        core::authoring::TAttachmentStore attachments(m_database.Db().Connection(), m_paths.WebFolder());
        core::authoring::TQuestionnaireFile questionnaireFile(m_database.Db().Connection(), attachments);
        result = core::authoring::ImportQuestionFile(questionnaireFile, *path, text, {}, core::NowText());
    } catch (const std::exception& error) {
        m_database.Log().Log(error.what());
        m_messages.Tell(core::MessageKind::Warning, "问卷导入失败");
        return 0;
    }
    // A file with faults returns 0 before the list is reloaded. Every fault is turned into text,
    // but WithLines shows at most ShownFaults of them.
    if (!result.faults.empty()) {
        std::vector<std::string> faults;
        for (const core::authoring::TFileFault& fault : result.faults) {
            faults.push_back(fault.ChineseText());
        }
        m_messages.Tell(core::MessageKind::Warning, WithLines("问卷导入失败，文件中有以下错误：", faults));
        return 0;
    }
    m_view.ReloadQuestionnaires(false);
    // Skipped items do not refuse the import: the list has already been reloaded and the new id is
    // returned either way, so this note is only information.
    if (!result.skipped.empty()) {
        m_messages.Tell(core::MessageKind::Information, WithLines("问卷已导入，请注意：", result.skipped));
    }
    return result.questionnaireId;
}

}  // namespace console

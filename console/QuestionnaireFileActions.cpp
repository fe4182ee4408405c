#include "console/QuestionnaireFileActions.h"

#include "core/PrivateFile.h"
#include "core/TextHelpers.h"
#include "core/authoring/QuestionnaireFile.h"

namespace console {

namespace {

constexpr const char* Filter = "问卷文件 (*.json)";
// A refused file may have many faults; the box shows the first ones.
constexpr std::size_t ShownFaults = 15;

}  // namespace

bool TQuestionnaireFileActions::Export(std::int64_t questionnaireId, const std::string& title) {
    const auto path = m_files.SaveFile({"问卷导出", m_paths.ProgramFolder(), title + ".json", Filter});
    if (!path || !m_database.IsOpen()) {
        return false;
    }
    try {
        core::authoring::TAttachmentStore attachments(m_database.Db().Connection(), m_paths.WebFolder());
        const std::string document =
            core::authoring::TQuestionnaireFile(m_database.Db().Connection(), attachments)
                .Export(questionnaireId);
        core::WritePrivateFile(*path, document);
    } catch (const std::exception& error) {
        m_database.Log().Log(error.what());
        m_messages.Tell(core::MessageKind::Warning, "问卷导出失败");
        return false;
    }
    m_messages.Tell(core::MessageKind::Information, "问卷导出成功");
    return true;
}

std::int64_t TQuestionnaireFileActions::Import() {
    const auto path = m_files.OpenFile({"问卷导入", m_paths.ProgramFolder(), "", Filter});
    if (!path || !m_database.IsOpen()) {
        return 0;
    }
    std::string text;
    try {
        text = core::authoring::ReadQuestionnaireFileText(*path);
    } catch (const core::authoring::QuestionnaireFileError& error) {
        m_messages.Tell(core::MessageKind::Warning, "问卷导入失败：" + error.Chinese());
        return 0;
    }
    core::authoring::TImportResult result;
    try {
        core::authoring::TAttachmentStore attachments(m_database.Db().Connection(), m_paths.WebFolder());
        result = core::authoring::TQuestionnaireFile(m_database.Db().Connection(), attachments)
                     .Import(text, core::NowText());
    } catch (const std::exception& error) {
        m_database.Log().Log(error.what());
        m_messages.Tell(core::MessageKind::Warning, "问卷导入失败");
        return 0;
    }
    if (!result.faults.empty()) {
        std::string message = "问卷导入失败，文件中有以下错误：";
        for (std::size_t i = 0; i < result.faults.size() && i < ShownFaults; ++i) {
            message += "\r\n" + result.faults[i].ChineseText();
        }
        if (result.faults.size() > ShownFaults) {
            message += "\r\n……";
        }
        m_messages.Tell(core::MessageKind::Warning, message);
        return 0;
    }
    m_view.ReloadQuestionnaires(false);
    return result.questionnaireId;
}

}  // namespace console

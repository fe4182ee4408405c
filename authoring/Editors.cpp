/*
 * Opens each authoring window modally and turns its result into an optional id: nothing when the
 * database is closed or the window did not save. Questionnaire creation, editing, viewing and
 * previewing share RunQuestionnaire and differ only in the id, whether saving is enabled and the
 * parent. Topic editing and viewing share RunTopic. The publish and topic windows get a callback
 * that previews a questionnaire over themselves through that same path.
 */
#include "authoring/Editors.h"

#include "authoring/FrmBaseQuestionnaire.h"
#include "authoring/FrmEditTopic.h"
#include "authoring/FrmToTopic.h"

namespace authoring {

// Whether the window saved is read from Saved(), not from the dialog's exit code, and the returned
// id is read back from the window rather than taken from the argument.
std::optional<std::int64_t> TEditors::RunQuestionnaire(std::int64_t questionnaireId, bool okEnabled,
                                                       QWidget* parent) {
    if (!m_context.database.IsOpen()) {
        return std::nullopt;
    }
    TfrmBaseQuestionnaire window(m_context, questionnaireId, okEnabled, parent);
    m_context.services.modal.Run(window);
    if (!window.Saved()) {
        return std::nullopt;
    }
    return window.QuestionnaireId();
}

std::optional<std::int64_t> TEditors::CreateQuestionnaire() {
    return RunQuestionnaire(0, true, m_parent);
}

std::optional<std::int64_t> TEditors::EditQuestionnaire(std::int64_t questionnaireId) {
    return RunQuestionnaire(questionnaireId, true, m_parent);
}

void TEditors::ViewQuestionnaire(std::int64_t questionnaireId) {
    RunQuestionnaire(questionnaireId, false, m_parent);
}

// The preview is a child of the window that asked for it, so it stacks over that window while the
// window stays open and modal underneath.
void TEditors::PreviewQuestionnaire(std::int64_t questionnaireId, QWidget* over) {
    RunQuestionnaire(questionnaireId, false, over);
}

std::optional<std::int64_t> TEditors::PublishQuestionnaire(std::int64_t questionnaireId,
                                                           const std::string& title) {
    if (!m_context.database.IsOpen()) {
        return std::nullopt;
    }
    TfrmToTopic window(
        m_context, [this](std::int64_t id, QWidget* over) { PreviewQuestionnaire(id, over); }, m_parent);
    window.SetQuestionnaire(questionnaireId, title);
    // Both acceptance and a nonzero TopicId are needed; an accepted window whose TopicId is 0
    // still gives nothing.
    if (m_context.services.modal.Run(window) != QDialog::Accepted || window.TopicId() == 0) {
        return std::nullopt;
    }
    return window.TopicId();
}

std::optional<std::int64_t> TEditors::RunTopic(std::int64_t topicId, bool okEnabled) {
    if (!m_context.database.IsOpen()) {
        return std::nullopt;
    }
    TfrmEditTopic window(
        m_context, topicId, okEnabled,
        [this](std::int64_t id, QWidget* over) { PreviewQuestionnaire(id, over); }, m_parent);
    m_context.services.modal.Run(window);
    if (!window.Saved()) {
        return std::nullopt;
    }
    // Returns the id it was given, unlike RunQuestionnaire, which reads the id back from its
    // window.
    return topicId;
}

std::optional<std::int64_t> TEditors::EditTopic(std::int64_t topicId) {
    return RunTopic(topicId, true);
}

void TEditors::ViewTopic(std::int64_t topicId) {
    RunTopic(topicId, false);
}

}  // namespace authoring

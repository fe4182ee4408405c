#include "authoring/Editors.h"

#include "authoring/FrmBaseQuestionnaire.h"
#include "authoring/FrmEditTopic.h"
#include "authoring/FrmToTopic.h"

namespace authoring {

std::optional<std::int64_t> TEditors::RunQuestionnaire(std::int64_t questionnaireId, bool okEnabled) {
    if (!m_context.database.IsOpen()) {
        return std::nullopt;
    }
    TfrmBaseQuestionnaire window(m_context, questionnaireId, okEnabled, m_parent);
    m_context.services.modal.Run(window);
    if (!window.Saved()) {
        return std::nullopt;
    }
    return window.QuestionnaireId();
}

std::optional<std::int64_t> TEditors::CreateQuestionnaire() {
    return RunQuestionnaire(0, true);
}

std::optional<std::int64_t> TEditors::EditQuestionnaire(std::int64_t questionnaireId) {
    return RunQuestionnaire(questionnaireId, true);
}

void TEditors::ViewQuestionnaire(std::int64_t questionnaireId) {
    RunQuestionnaire(questionnaireId, false);
}

std::optional<std::int64_t> TEditors::PublishQuestionnaire(std::int64_t questionnaireId,
                                                           const std::string& title) {
    if (!m_context.database.IsOpen()) {
        return std::nullopt;
    }
    TfrmToTopic window(
        m_context, [this](std::int64_t id) { ViewQuestionnaire(id); }, m_parent);
    window.SetQuestionnaire(questionnaireId, title);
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
        m_context, topicId, okEnabled, [this](std::int64_t id) { ViewQuestionnaire(id); }, m_parent);
    m_context.services.modal.Run(window);
    if (!window.Saved()) {
        return std::nullopt;
    }
    return topicId;
}

std::optional<std::int64_t> TEditors::EditTopic(std::int64_t topicId) {
    return RunTopic(topicId, true);
}

void TEditors::ViewTopic(std::int64_t topicId) {
    RunTopic(topicId, false);
}

}  // namespace authoring

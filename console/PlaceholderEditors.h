#pragma once
// Stands in for the editors until they exist: each entry opens a small modal window that says so,
// and nothing is saved.

#include "console/EditorHooks.h"
#include "ui/ModalRunner.h"

class QString;
class QWidget;

namespace console {

class TPlaceholderEditors : public IEditorHooks {
public:
    TPlaceholderEditors(ui::IModalRunner& modal, QWidget* parent) : m_modal(modal), m_parent(parent) {}

    bool CreateQuestionnaire() override;
    std::optional<TQuestionnaireEdit> EditQuestionnaire(std::int64_t questionnaireId) override;
    bool PublishQuestionnaire(std::int64_t questionnaireId, const std::string& title) override;
    std::optional<TTopicEdit> EditTopic(std::int64_t topicId) override;

private:
    void Open(const QString& caption, const QString& subject);

    ui::IModalRunner& m_modal;
    QWidget* m_parent;
};

}  // namespace console

#pragma once
// Stands in for the editors until they exist: each entry opens a small modal window that says so,
// and nothing is saved.

#include "ui/Editors.h"
#include "ui/ModalRunner.h"

class QString;
class QWidget;

namespace app {

class TPlaceholderEditors : public ui::IQuestionnaireEditor,
                            public ui::IPublishEditor,
                            public ui::ITopicEditor {
public:
    TPlaceholderEditors(ui::IModalRunner& modal, QWidget* parent) : m_modal(modal), m_parent(parent) {}

    ui::TEditors Editors() { return {*this, *this, *this}; }

    std::optional<std::int64_t> CreateQuestionnaire() override;
    std::optional<std::int64_t> EditQuestionnaire(std::int64_t questionnaireId) override;
    void ViewQuestionnaire(std::int64_t questionnaireId) override;
    std::optional<std::int64_t> PublishQuestionnaire(std::int64_t questionnaireId,
                                                     const std::string& title) override;
    std::optional<std::int64_t> EditTopic(std::int64_t topicId) override;
    void ViewTopic(std::int64_t topicId) override;

private:
    void Open(const QString& caption, const QString& subject);

    ui::IModalRunner& m_modal;
    QWidget* m_parent;
};

}  // namespace app

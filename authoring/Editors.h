#pragma once
// The authoring windows behind the editor entries of every other window: each entry runs its
// window modally for one use and reports what it saved.

#include "authoring/AuthoringContext.h"
#include "ui/Editors.h"

class QWidget;

namespace authoring {

class TEditors : public ui::IQuestionnaireEditor, public ui::IPublishEditor, public ui::ITopicEditor {
public:
    TEditors(TAuthoringContext context, QWidget* parent) : m_context(std::move(context)), m_parent(parent) {}

    ui::TEditors Editors() { return {*this, *this, *this}; }

    std::optional<std::int64_t> CreateQuestionnaire() override;
    std::optional<std::int64_t> EditQuestionnaire(std::int64_t questionnaireId) override;
    void ViewQuestionnaire(std::int64_t questionnaireId) override;
    std::optional<std::int64_t> PublishQuestionnaire(std::int64_t questionnaireId,
                                                     const std::string& title) override;
    std::optional<std::int64_t> EditTopic(std::int64_t topicId) override;
    void ViewTopic(std::int64_t topicId) override;

private:
    std::optional<std::int64_t> RunQuestionnaire(std::int64_t questionnaireId, bool okEnabled,
                                                 QWidget* parent);
    void PreviewQuestionnaire(std::int64_t questionnaireId, QWidget* over);
    std::optional<std::int64_t> RunTopic(std::int64_t topicId, bool okEnabled);

    TAuthoringContext m_context;
    QWidget* m_parent;
};

}  // namespace authoring

#pragma once
// TfrmToTopic: publishes a questionnaire as a topic. The presenter is TPublishEditor; a failed
// publish is shown and the window stays open.

#include <QDialog>
#include <functional>
#include <memory>

#include "authoring/AuthoringContext.h"
#include "authoring/HTMLEdit.h"
#include "authoring/MediaInserter.h"
#include "authoring/TopicControls.h"
#include "core/authoring/PublishEditor.h"
#include "ui/AdminPromptAdapter.h"

class QLineEdit;
class QPushButton;

namespace authoring {

class TfrmToTopic : public QDialog {
    Q_OBJECT

public:
    // preview: opens the questionnaire view-only (the "问卷原型" button).
    TfrmToTopic(TAuthoringContext& context, TPreview preview, QWidget* parent = nullptr);
    ~TfrmToTopic() override;

    void SetQuestionnaire(std::int64_t questionnaireId, const std::string& title);
    std::int64_t TopicId() const { return m_editor ? m_editor->TopicId() : 0; }

    void btnOKClick();
    void btnQuestionnaireClick();
    void mnuAddImageClick();
    void mnuDelImageClick();

protected:
    void reject() override;

private:
    TTopicControls* controls;
    QLineEdit* txtTopicTitle;
    THTMLEdit* txtNote;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    TAuthoringContext& m_context;
    ui::TAdminPromptAdapter m_prompt;
    core::authoring::TAttachmentStore m_attachments;
    TPreview m_preview;
    std::unique_ptr<core::authoring::TPublishEditor> m_editor;
    TMediaInserter m_media;
    std::int64_t m_questionnaireId = 0;
};

}  // namespace authoring

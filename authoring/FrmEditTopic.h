#pragma once
// TfrmEditTopic: changes a topic (editable from the server console, view-only elsewhere). The
// presenter is TTopicEditor.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "authoring/AuthoringContext.h"
#include "authoring/HTMLEdit.h"
#include "authoring/MediaInserter.h"
#include "authoring/TopicControls.h"
#include "core/authoring/TopicEditor.h"
#include "ui/AdminPromptAdapter.h"

class QLineEdit;
class QPushButton;

namespace authoring {

class TfrmEditTopic : public QDialog {
    Q_OBJECT

public:
    TfrmEditTopic(TAuthoringContext& context, std::int64_t topicId, bool okEnabled, TPreview preview,
                  QWidget* parent = nullptr);
    ~TfrmEditTopic() override;

    bool Saved() const { return m_editor->Saved(); }

    void btnOKClick();
    void btnQuestionnaireClick();
    void mnuAddImageClick();
    void mnuDelImageClick();
    // 关闭, Escape and the title bar's button: edits not saved are asked about first.
    void reject() override;

private:
    TTopicControls* controls;
    QLineEdit* txtTitle;
    THTMLEdit* txtContent;
    THTMLEdit* txtEvaluation;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    // Every field's value, to tell an edited window from the one loaded.
    QStringList FieldValues() const;
    QStringList m_loadedValues;
    TAuthoringContext& m_context;
    ui::TAdminPromptAdapter m_prompt;
    core::authoring::TAttachmentStore m_attachments;
    TPreview m_preview;
    std::unique_ptr<core::authoring::TTopicEditor> m_editor;
    TMediaInserter m_media;
    core::authoring::TTopicForm m_form;
};

}  // namespace authoring

/*
 * Publishes a questionnaire as a new topic. The window is built empty; SetQuestionnaire then
 * creates a TPublishEditor for the chosen questionnaire and fills in the title and topic types.
 * The publish button hands a new topic record to that editor. The editor exists only after
 * SetQuestionnaire, and the handlers and media callbacks all call it, so SetQuestionnaire comes
 * before the window is shown. Any close other than a successful publish goes through reject, which
 * discards through the editor.
 */
#include "authoring/FrmToTopic.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "authoring/DialogButtons.h"

namespace authoring {

// The media callbacks read the editor at click time, giving its note owner and its pending file
// list.
TfrmToTopic::TfrmToTopic(TAuthoringContext& context, TPreview preview, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_prompt(context.services.messages, context.services.progress),
      m_attachments(context.database.Db().Connection(), context.paths.WebFolder()),
      m_preview(std::move(preview)),
      m_media(
          context, [this] { return m_editor->NoteOwner(); }, [this] { return m_editor->PendingList(); }) {
    setObjectName("frmToTopic");
    setWindowTitle(QStringLiteral("问卷上线"));
    resize(600, 440);
    controls = new TTopicControls(this);
    // A new topic starts active; the other switches start unchecked.
    controls->SetActive(true);
    txtTopicTitle = new QLineEdit(this);
    txtTopicTitle->setObjectName("txtTopicTitle");
    txtNote = new THTMLEdit(context.colors, context.input, this);
    txtNote->setObjectName("txtNote");
    const TDialogButtons dialogButtons = MakeDialogButtons(this, QStringLiteral("上线"));
    btnOK = dialogButtons.ok;
    btnCancel = dialogButtons.cancel;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("标题"), txtTopicTitle);
    form->addRow(QStringLiteral("说明"), txtNote);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(controls);
    layout->addLayout(form, 1);
    layout->addLayout(dialogButtons.row);
    connect(btnOK, &QPushButton::clicked, this, &TfrmToTopic::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmToTopic::reject);
    connect(controls, &TTopicControls::QuestionnaireClicked, this, &TfrmToTopic::btnQuestionnaireClick);
    connect(controls, &TTopicControls::AddPictureChosen, this, &TfrmToTopic::mnuAddImageClick);
    connect(controls, &TTopicControls::DeletePictureChosen, this, &TfrmToTopic::mnuDelImageClick);
    m_media.Connect(txtNote);
}

TfrmToTopic::~TfrmToTopic() = default;

void TfrmToTopic::SetQuestionnaire(std::int64_t questionnaireId, const std::string& title) {
    m_questionnaireId = questionnaireId;
    // Each call replaces the editor, so the window follows the last questionnaire set.
    m_editor = std::make_unique<core::authoring::TPublishEditor>(
        m_context.database.Db().Connection(), m_context.log, m_prompt, m_attachments, questionnaireId, title);
    const core::authoring::TPublishForm form = m_editor->Load();
    setWindowTitle(QString::fromStdString(form.caption));
    txtTopicTitle->setText(QString::fromStdString(form.topicTitle));
    // The first topic type is selected and the built-in picture is shown.
    controls->SetTopicTypes(form.topicTypes, 0);
    controls->ShowPicture({});
}

void TfrmToTopic::btnOKClick() {
    // A fresh record: only what this window shows is set.
    core::authoring::TTopicRecord topic;
    topic.title = txtTopicTitle->text().toStdString();
    topic.note = txtNote->Text().toStdString();
    topic.topicTypeId = controls->SelectedTopicType();
    topic.active = controls->Active();
    topic.canRepost = controls->CanRepost();
    topic.markByHand = controls->MarkByHand();
    topic.startDate = controls->StartDate();
    topic.endDate = controls->EndDate();
    if (m_editor->Publish(topic)) {
        // accept doesn't pass through reject, so a published topic is never discarded.
        accept();
    }
}

void TfrmToTopic::reject() {
    // Reached by the cancel button, Escape and the title bar's close.
    m_editor->Discard();
    QDialog::reject();
}

void TfrmToTopic::btnQuestionnaireClick() {
    m_preview(m_questionnaireId, this);
}

void TfrmToTopic::mnuAddImageClick() {
    const auto path = m_context.services.files.OpenFile(
        {"设置图片", m_context.paths.ProgramFolder(), "",
         "图片 (" + core::authoring::AttachmentFilter(core::authoring::MediaKind::Image) + ")"});
    if (path) {
        const std::string image = m_editor->SetIntroImage(*path);
        // Unlike the edit window, an empty name here shows the built-in picture.
        controls->ShowPicture(image.empty() ? QString()
                                            : QString::fromStdString(m_context.paths.WebFolder() + image));
    }
}

void TfrmToTopic::mnuDelImageClick() {
    m_editor->ClearIntroImage();
    controls->ShowPicture({});
}

}  // namespace authoring

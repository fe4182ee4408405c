/*
 * Edits one stored topic through TTopicEditor. The constructor loads the topic's form into the
 * controls and records every field's value; the window can then save, preview the questionnaire,
 * set or clear the intro picture, or close. A close with edits compares the current FieldValues
 * with those taken after loading and asks first. The save copies the controls back into a copy of
 * the loaded record. In view-only mode the save button is disabled, and both the save and the
 * close checks read that disabled button as the mode.
 */
#include "authoring/FrmEditTopic.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "authoring/DialogButtons.h"
#include "core/authoring/AuthoringTexts.h"

namespace authoring {

// The editor is given m_prompt and m_attachments, which the header declares before m_editor, so
// both exist when it is built. m_media asks the editor for the owner at each click and is given no
// pending list.
TfrmEditTopic::TfrmEditTopic(TAuthoringContext& context, std::int64_t topicId, bool okEnabled,
                             TPreview preview, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_prompt(context.services.messages, context.services.progress),
      m_attachments(context.database.Db().Connection(), context.paths.WebFolder()),
      m_preview(std::move(preview)),
      m_editor(std::make_unique<core::authoring::TTopicEditor>(
          context.database.Db().Connection(), context.log, m_prompt, m_attachments, topicId)),
      m_media(
          context, [this] { return m_editor->Owner(); }, [] { return nullptr; }) {
    setObjectName("frmEditTopic");
    resize(640, 560);
    controls = new TTopicControls(this);
    txtTitle = new QLineEdit(this);
    txtTitle->setObjectName("txtTitle");
    txtContent = new THTMLEdit(context.colors, context.input, this);
    txtContent->setObjectName("txtContent");
    txtEvaluation = new THTMLEdit(context.colors, context.input, this);
    txtEvaluation->setObjectName("txtEvaluation");
    const TDialogButtons dialogButtons = MakeDialogButtons(this, QStringLiteral("保存"));
    btnOK = dialogButtons.ok;
    btnCancel = dialogButtons.cancel;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("标题"), txtTitle);
    form->addRow(QStringLiteral("说明"), txtContent);
    form->addRow(QStringLiteral("批注"), txtEvaluation);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(controls);
    layout->addLayout(form, 1);
    layout->addLayout(dialogButtons.row);
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditTopic::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEditTopic::reject);
    connect(controls, &TTopicControls::QuestionnaireClicked, this, &TfrmEditTopic::btnQuestionnaireClick);
    connect(controls, &TTopicControls::AddPictureChosen, this, &TfrmEditTopic::mnuAddImageClick);
    connect(controls, &TTopicControls::DeletePictureChosen, this, &TfrmEditTopic::mnuDelImageClick);
    m_media.Connect(txtContent);
    m_media.Connect(txtEvaluation);

    // View-only: nothing that writes (save, picture, attachments) is usable; the preview is.
    btnOK->setEnabled(okEnabled);
    controls->SetPictureEditable(okEnabled);
    txtContent->SetReadOnly(!okEnabled);
    txtEvaluation->SetReadOnly(!okEnabled);
    controls->SetScheduleReadOnly(!okEnabled);

    // Loaded only after every control exists, so each one below can take its stored value.
    m_form = m_editor->Load();
    setWindowTitle(QString::fromStdString(m_form.caption));
    txtTitle->setText(QString::fromStdString(m_form.topic.title));
    txtContent->SetText(QString::fromStdString(m_form.topic.note));
    txtEvaluation->SetText(QString::fromStdString(m_form.topic.evaluation));
    controls->SetActive(m_form.topic.active);
    controls->SetCanRepost(m_form.topic.canRepost);
    controls->SetMarkByHand(m_form.topic.markByHand);
    controls->SetTopicTypes(m_form.topicTypes, m_form.typeIndex);
    controls->SetSchedule(m_form.topic.startDate, m_form.topic.endDate);
    // The stored intro image name is turned into a file under the web folder; a missing or
    // unreadable file shows the built-in picture.
    controls->ShowPicture(QString::fromStdString(
        core::authoring::TTopicEditor::PictureFile(context.paths.WebFolder(), m_form.topic.introImage)));
    // Taken last, once every control holds its loaded value, so reject sees no change in a window
    // nobody edited.
    m_loadedValues = FieldValues();
}

// The topic type is compared by its row and each switch as "0" or "1", so ticking a box and
// unticking it again counts as unchanged.
QStringList TfrmEditTopic::FieldValues() const {
    return {txtTitle->text(),
            txtContent->Text(),
            txtEvaluation->Text(),
            QString::number(controls->TopicTypeIndex()),
            QString::number(controls->Active()),
            QString::number(controls->CanRepost()),
            QString::number(controls->MarkByHand()),
            QString::fromStdString(controls->StartDate()),
            QString::fromStdString(controls->EndDate())};
}

void TfrmEditTopic::reject() {
    // A view-only window never asks; an edited one stays open when the question is declined.
    if (btnOK->isEnabled() && FieldValues() != m_loadedValues &&
        !m_context.services.messages.Ask(core::MessageKind::Confirmation,
                                         core::authoring::UnsavedCloseQuestion)) {
        return;
    }
    QDialog::reject();
}

TfrmEditTopic::~TfrmEditTopic() = default;

void TfrmEditTopic::btnOKClick() {
    // Also guards direct calls in a view-only window, where the button is disabled.
    if (!btnOK->isEnabled()) {
        return;
    }
    // Starts from the loaded record, so fields this window doesn't show are saved as they were.
    core::authoring::TTopicRecord topic = m_form.topic;
    topic.title = txtTitle->text().toStdString();
    topic.note = txtContent->Text().toStdString();
    topic.evaluation = txtEvaluation->Text().toStdString();
    topic.topicTypeId = controls->SelectedTopicType();
    topic.active = controls->Active();
    topic.canRepost = controls->CanRepost();
    topic.markByHand = controls->MarkByHand();
    topic.startDate = controls->StartDate();
    topic.endDate = controls->EndDate();
    const auto outcome = m_editor->Save(topic);
    // An Invalid outcome keeps the window open with the title focused; any other outcome closes
    // it, as Accepted only for Saved.
    if (outcome == core::authoring::SaveOutcome::Invalid) {
        txtTitle->setFocus();
        return;
    }
    done(outcome == core::authoring::SaveOutcome::Saved ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmEditTopic::btnQuestionnaireClick() {
    m_preview(m_form.topic.questionnaireId, this);
}

void TfrmEditTopic::mnuAddImageClick() {
    const auto path = m_context.services.files.OpenFile(
        {"设置图片", m_context.paths.ProgramFolder(), "",
         "图片 (" + core::authoring::AttachmentFilter(core::authoring::MediaKind::Image) + ")"});
    if (path) {
        const std::string image = m_editor->SetIntroImage(*path);
        // An empty name leaves the shown picture as it was.
        if (!image.empty()) {
            controls->ShowPicture(QString::fromStdString(m_context.paths.WebFolder() + image));
        }
    }
}

void TfrmEditTopic::mnuDelImageClick() {
    m_editor->ClearIntroImage();
    // An empty file name shows the built-in picture.
    controls->ShowPicture({});
}

}  // namespace authoring

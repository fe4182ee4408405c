/*
 * Builds a dialog with a title line and an HTML intro editor, fills both from the part presenter's
 * Load and hands both texts to its Save on OK. The constructor connects media insertion to the
 * intro editor. Inserted files are owned by the questionnaire id from the setup, and they are
 * queued on the draft's pending list when the setup carries a draft. The OK button's enabled state
 * doubles as the edit permission, so ac_OKExecute does nothing while it is off. An invalid save
 * keeps the window open; any other outcome closes it.
 */
#include "authoring/FrmBaseQuestionPart.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "authoring/DialogButtons.h"

namespace authoring {

TfrmBaseQuestionPart::TfrmBaseQuestionPart(TAuthoringContext& context,
                                           core::authoring::TPartEditorSetup setup, bool okEnabled,
                                           QWidget* parent)
    : QDialog(parent),
      m_prompt(context.services.messages, context.services.progress),
      m_setup(setup),
      m_media(
          context,
          [this] {
              // A part of a questionnaire not saved yet has no id: its files wait under "Question_0_".
              return core::authoring::TAttachmentOwner{
                  core::authoring::OwnerKind::Question, std::to_string(m_setup.questionnaireId), {}};
          },
          [this] { return m_setup.draft != nullptr ? m_setup.draft->PendingList() : nullptr; }) {
    // The presenter is built in the body from the same setup; m_prompt is already constructed by
    // now, so the reference the presenter keeps to it is valid.
    m_editor = std::make_unique<core::authoring::TPartEditor>(context.database.Db().Connection(), context.log,
                                                              m_prompt, setup);
    setObjectName(setup.mode == core::authoring::EditorMode::Create ? "frmCreateQuestionPart"
                                                                    : "frmEditQuestionPart");
    resize(520, 320);
    m_txtTitle = new QLineEdit(this);
    m_txtTitle->setObjectName("txtTitle");
    m_txtIntro = new THTMLEdit(context.colors, context.input, this);
    m_txtIntro->setObjectName("txtIntro");
    const TDialogButtons dialogButtons = MakeDialogButtons(this, QStringLiteral("保存"));
    m_btnOK = dialogButtons.ok;
    m_btnCancel = dialogButtons.cancel;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("标题"), m_txtTitle);
    form->addRow(QStringLiteral("说明"), m_txtIntro);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(dialogButtons.row);
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmBaseQuestionPart::ac_OKExecute);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_media.Connect(m_txtIntro);
    // With okEnabled false, OK is disabled and the intro is read-only, and ac_OKExecute checks
    // that same button state before saving.
    m_btnOK->setEnabled(okEnabled);
    m_txtIntro->SetReadOnly(!okEnabled);

    // Load runs only after the controls exist, since its caption, title and intro are written
    // straight into them.
    const core::authoring::TPartForm shown = m_editor->Load();
    setWindowTitle(QString::fromStdString(shown.caption));
    m_txtTitle->setText(QString::fromStdString(shown.title));
    m_txtIntro->SetText(QString::fromStdString(shown.intro));
}

TfrmBaseQuestionPart::~TfrmBaseQuestionPart() = default;

void TfrmBaseQuestionPart::ac_OKExecute() {
    if (!m_btnOK->isEnabled()) {
        return;
    }
    // The texts go to the presenter unchecked; it alone decides whether the input is valid.
    const auto outcome = m_editor->Save(m_txtTitle->text().toStdString(), m_txtIntro->Text().toStdString());
    if (outcome == core::authoring::SaveOutcome::Invalid) {
        // Invalid leaves the dialog open with the title focused, so the user can correct it.
        m_txtTitle->setFocus();
        return;
    }
    // Every outcome other than Saved closes with Rejected; the questionnaire window reads Saved()
    // afterwards rather than the dialog result.
    done(outcome == core::authoring::SaveOutcome::Saved ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace authoring

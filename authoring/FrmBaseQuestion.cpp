/*
 * Edits one question in a modal dialog. core::authoring::TQuestionEditor loads and saves the form,
 * while the dialog builds the widgets, fills them from the loaded form, collects them back into a
 * TQuestionInput and maps a refused save to the field to focus. The constructor builds the
 * widgets, applies the okEnabled state, then calls FormShow, which loads the values and snapshots
 * them. reject compares against that snapshot before discarding edits, and the required-answer
 * combo is kept in line with the options and the feedback box through the RequiredAfter rules.
 */
#include "authoring/FrmBaseQuestion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "authoring/DialogButtons.h"
#include "core/authoring/AuthoringTexts.h"
#include "core/authoring/RequiredRules.h"
#include "ui/QtText.h"

using ui::Q;

namespace authoring {

namespace {

// Keeps only the allowed characters of what was typed or pasted; the caret stays at the end of what was kept.
void FilterLine(QLineEdit* edit, std::string_view allowed) {
    // textEdited fires for typing and pasting but not for setText, so the rewrite below does not
    // re-enter this handler. The view in allowed is kept inside the lambda and must outlive the
    // field.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, allowed](const QString& text) {
        const QString kept = Q(core::authoring::KeepOnly(text.toStdString(), allowed));
        // setText moves the caret to the end, so it is skipped when nothing was dropped, and the
        // caret stays where the user is typing. With digits allowed, pasting "1a2" leaves "12".
        if (kept != text) {
            edit->setText(kept);
        }
    });
    // A field left blank or holding only spaces becomes "0" when editing finishes.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] {
        if (edit->text().trimmed().isEmpty()) {
            edit->setText(QStringLiteral("0"));
        }
    });
}

}  // namespace

// The two lambdas given to m_media read m_setup each time m_media calls them, not once here.
TfrmBaseQuestion::TfrmBaseQuestion(TAuthoringContext& context, core::authoring::TQuestionEditorSetup setup,
                                   bool okEnabled, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_prompt(context.services.messages, context.services.progress),
      m_setup(setup),
      m_media(
          context,
          [this] {
              // A question's attachments are filed under its questionnaire: the owner key is the
              // questionnaire id as text, so 42 gives "42".
              return core::authoring::TAttachmentOwner{
                  core::authoring::OwnerKind::Question, std::to_string(m_setup.questionnaireId), {}};
          },
          [this] { return m_setup.draft != nullptr ? m_setup.draft->PendingList() : nullptr; }) {
    // Uses the database's open connection; Editors.cpp opens this window only after IsOpen()
    // returns true.
    m_editor = std::make_unique<core::authoring::TQuestionEditor>(context.database.Db().Connection(),
                                                                  context.log, m_prompt, setup);
    // BuildControls must come first: the calls below and FormShow use the widgets it creates.
    BuildControls();
    m_btnOK->setEnabled(okEnabled);
    // A view-only window also makes the two HTML fields read-only. The other fields stay editable,
    // but with the save button disabled nothing can be saved.
    m_txtIntro->SetReadOnly(!okEnabled);
    m_txtContent->SetReadOnly(!okEnabled);
    FormShow();
}

TfrmBaseQuestion::~TfrmBaseQuestion() = default;

void TfrmBaseQuestion::BuildControls() {
    setObjectName(m_setup.mode == core::authoring::EditorMode::Create ? "frmCreateQuestion"
                                                                      : "frmEditQuestion");
    resize(640, 600);
    m_selQuestionType = new QComboBox(this);
    m_selMNO = new QComboBox(this);
    m_txtSNO = new QLineEdit(QStringLiteral("1"), this);
    m_txtTitle = new QLineEdit(this);
    m_txtIntro = new THTMLEdit(m_context.colors, m_context.input, this);
    m_txtContent = new THTMLEdit(m_context.colors, m_context.input, this);
    m_txtAnswer = new QPlainTextEdit(this);
    m_txtAnswer->setMaximumHeight(48);
    m_txtScore = new QLineEdit(QStringLiteral("0"), this);
    m_txtSubScore = new QLineEdit(this);
    m_chkSpecialAnswer = new QCheckBox(QStringLiteral("反馈"), this);
    m_selRequired = new QComboBox(this);
    m_selRequired->addItems({QStringLiteral("非必做题"), QStringLiteral("选项必选"),
                             QStringLiteral("反馈必填"), QStringLiteral("必选必填")});
    // MakeDialogButtons also installs the Enter filter on this dialog, so Enter in a one-line
    // field does not reach ac_OKExecute.
    const TDialogButtons dialogButtons = MakeDialogButtons(this, QStringLiteral("保存"));
    m_btnOK = dialogButtons.ok;
    m_btnCancel = dialogButtons.cancel;
    for (auto [widget, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {m_selQuestionType, "selQuestionType"},
             {m_selMNO, "selMNO"},
             {m_txtSNO, "txtSNO"},
             {m_txtTitle, "txtTitle"},
             {m_txtIntro, "txtIntro"},
             {m_txtContent, "txtContent"},
             {m_txtAnswer, "txtAnswer"},
             {m_txtScore, "txtScore"},
             {m_txtSubScore, "txtSubScore"},
             {m_chkSpecialAnswer, "chkSpecialAnswer"},
             {m_selRequired, "selRequired"},
         }) {
        widget->setObjectName(name);
    }
    // How options and letters are written, where they are typed: the separators are easy to miss.
    m_txtContent->setToolTip(QStringLiteral("选项之间用反引号 ` 分隔（键盘左上角），依次为选项 A、B、C……"));
    m_txtContent->Memo()->setPlaceholderText(QStringLiteral("选项之间用 ` 分隔，如：北京`上海`广州"));
    m_txtAnswer->setPlaceholderText(QStringLiteral("正确选项的字母，如 B；多选题用逗号分隔，如 A,C"));
    m_txtAnswer->setToolTip(QStringLiteral(
        "正确选项的字母（A 到 Z，不分大小写）；单选题和特殊单选题只填一个字母，多选题的字母用逗号或 ` 分隔"));
    m_txtSubScore->setPlaceholderText(
        QStringLiteral("多选题：部分正确的得分；特殊单选题：各选项分值，用 ` 分隔"));

    auto* form = new QFormLayout;
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(m_selQuestionType, 1);
    typeRow->addWidget(new QLabel(QStringLiteral("大题"), this));
    typeRow->addWidget(m_selMNO, 2);
    typeRow->addWidget(new QLabel(QStringLiteral("题号"), this));
    typeRow->addWidget(m_txtSNO, 1);
    form->addRow(QStringLiteral("题型"), typeRow);
    form->addRow(QStringLiteral("题目"), m_txtTitle);
    form->addRow(QStringLiteral("说明"), m_txtIntro);
    form->addRow(QStringLiteral("选项"), m_txtContent);
    form->addRow(QStringLiteral("答案"), m_txtAnswer);
    auto* scoreRow = new QHBoxLayout;
    scoreRow->addWidget(m_txtScore, 1);
    scoreRow->addWidget(new QLabel(QStringLiteral("附加"), this));
    scoreRow->addWidget(m_txtSubScore, 2);
    scoreRow->addWidget(m_chkSpecialAnswer);
    scoreRow->addWidget(m_selRequired);
    form->addRow(QStringLiteral("分值"), scoreRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(dialogButtons.row);

    // Only the question number and the score are filtered; the sub-score holds ` separators and
    // stays free text.
    FilterLine(m_txtSNO, core::authoring::DigitChars);
    FilterLine(m_txtScore, core::authoring::ScoreChars);
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmBaseQuestion::ac_OKExecute);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmBaseQuestion::reject);
    // activated fires only when the user picks an entry, not on setCurrentIndex, so the correction
    // made in selRequiredChange does not call it again.
    connect(m_selRequired, &QComboBox::activated, this, &TfrmBaseQuestion::selRequiredChange);
    // Through m_loading, txtContentChange ignores changes made while FormShow fills this field.
    connect(m_txtContent, &THTMLEdit::OnChange, this, &TfrmBaseQuestion::txtContentChange);
    connect(m_chkSpecialAnswer, &QCheckBox::clicked, this, &TfrmBaseQuestion::chkSpecialAnswerClick);
    // Both HTML fields get the attachment handling, with the owner and pending list supplied by
    // the lambdas given to m_media.
    m_media.Connect(m_txtIntro);
    m_media.Connect(m_txtContent);
}

void TfrmBaseQuestion::FormShow() {
    // While set, the required combo keeps its stored value instead of being recomputed from the
    // options being filled in.
    m_loading = true;
    m_form = m_editor->Load();
    setWindowTitle(Q(m_form.caption));
    // The combos are filled here, not in BuildControls, because their items come from the loaded
    // form. Input() later maps a combo index back to an id through these same lists.
    for (const auto& type : m_form.types) {
        m_selQuestionType->addItem(Q(type.name));
    }
    m_selQuestionType->setCurrentIndex(m_form.typeIndex);
    for (const auto& part : m_form.parts) {
        m_selMNO->addItem(Q(part.name));
    }
    m_selMNO->setCurrentIndex(m_form.partIndex);
    const core::authoring::TQuestionInput& input = m_form.input;
    m_txtSNO->setText(Q(input.sno));
    m_txtTitle->setText(Q(input.title));
    m_txtIntro->SetText(Q(input.intro));
    m_txtContent->SetText(Q(input.content));
    m_txtAnswer->setPlainText(Q(input.answer));
    m_txtScore->setText(Q(input.score));
    m_txtSubScore->setText(Q(input.subScore));
    m_chkSpecialAnswer->setChecked(input.specialAnswer);
    m_selRequired->setCurrentIndex(input.required);
    m_loading = false;
    // The snapshot is taken after loading ends, so reject() counts only the changes made after
    // this point.
    m_loadedValues = FieldValues();
}

// The snapshot and later calls are compared list to list, so the order must stay fixed: combos as
// their index, the checkbox as "1" or "0".
QStringList TfrmBaseQuestion::FieldValues() const {
    return {QString::number(m_selQuestionType->currentIndex()),
            QString::number(m_selMNO->currentIndex()),
            m_txtSNO->text(),
            m_txtTitle->text(),
            m_txtIntro->Text(),
            m_txtContent->Text(),
            m_txtAnswer->toPlainText(),
            m_txtScore->text(),
            m_txtSubScore->text(),
            QString::number(m_chkSpecialAnswer->isChecked()),
            QString::number(m_selRequired->currentIndex())};
}

// Escape and the 关闭 button both come here. A view-only window, or one whose fields still match the
// snapshot, closes without asking; otherwise declining the confirmation keeps the window open.
void TfrmBaseQuestion::reject() {
    if (m_btnOK->isEnabled() && FieldValues() != m_loadedValues &&
        !m_context.services.messages.Ask(core::MessageKind::Confirmation,
                                         core::authoring::UnsavedCloseQuestion)) {
        return;
    }
    QDialog::reject();
}

// Options made only of whitespace count as none.
bool TfrmBaseQuestion::OptionsPresent() const {
    return !m_txtContent->Text().trimmed().isEmpty();
}

// The pick goes through RequiredAfterPick with the options and feedback state, and the result
// replaces it, so the combo can end on an entry other than the one chosen.
void TfrmBaseQuestion::selRequiredChange(int picked) {
    m_selRequired->setCurrentIndex(
        core::authoring::RequiredAfterPick(picked, OptionsPresent(), m_chkSpecialAnswer->isChecked()));
}

void TfrmBaseQuestion::txtContentChange() {
    if (!m_loading) {
        m_selRequired->setCurrentIndex(core::authoring::RequiredAfterOptionsChange(
            m_selRequired->currentIndex(), OptionsPresent(), m_chkSpecialAnswer->isChecked()));
    }
}

// QCheckBox has already toggled when clicked fires, so the rule sees the new feedback state.
void TfrmBaseQuestion::chkSpecialAnswerClick() {
    m_selRequired->setCurrentIndex(core::authoring::RequiredAfterFeedbackClick(
        m_selRequired->currentIndex(), OptionsPresent(), m_chkSpecialAnswer->isChecked()));
}

core::authoring::TQuestionInput TfrmBaseQuestion::Input() const {
    core::authoring::TQuestionInput input;
    // With an empty type list, questionTypeId keeps its default, and hasTypes tells the editor so.
    input.hasTypes = m_selQuestionType->count() > 0;
    if (input.hasTypes) {
        // The combo index is turned into an id through m_form.types, which FormShow filled in the
        // same order.
        input.questionTypeId =
            static_cast<int>(m_form.types[static_cast<std::size_t>(m_selQuestionType->currentIndex())].id);
    }
    input.partId = static_cast<int>(m_form.parts[static_cast<std::size_t>(m_selMNO->currentIndex())].id);
    input.sno = m_txtSNO->text().toStdString();
    input.title = m_txtTitle->text().toStdString();
    input.intro = m_txtIntro->Text().toStdString();
    input.content = m_txtContent->Text().toStdString();
    input.answer = m_txtAnswer->toPlainText().toStdString();
    input.score = m_txtScore->text().toStdString();
    input.subScore = m_txtSubScore->text().toStdString();
    input.specialAnswer = m_chkSpecialAnswer->isChecked();
    input.required = m_selRequired->currentIndex();
    return input;
}

void TfrmBaseQuestion::ac_OKExecute() {
    // Save does not run while the button is disabled, as in a view-only window.
    if (!m_btnOK->isEnabled()) {
        return;
    }
    const core::authoring::TSaveResult result = m_editor->Save(Input());
    // An Invalid result carries the field to focus and the dialog stays open. The title field is
    // the starting choice and stays in focus for Title.
    if (result.outcome == core::authoring::SaveOutcome::Invalid) {
        using core::authoring::QuestionField;
        QWidget* focus = m_txtTitle;
        switch (*result.focus) {
            case QuestionField::QuestionType:
                focus = m_selQuestionType;
                break;
            case QuestionField::SNO:
                focus = m_txtSNO;
                break;
            case QuestionField::Score:
                focus = m_txtScore;
                break;
            case QuestionField::SubScore:
                focus = m_txtSubScore;
                break;
            case QuestionField::Answer:
                focus = m_txtAnswer;
                break;
            case QuestionField::Intro:
                focus = m_txtIntro;
                break;
            case QuestionField::Content:
                focus = m_txtContent;
                break;
            case QuestionField::Title:
                break;
        }
        focus->setFocus();
        return;
    }
    // Declined leaves the window open with the input as typed.
    if (result.outcome == core::authoring::SaveOutcome::Declined) {
        return;
    }
    // Saved closes as Accepted and every other outcome as Rejected. done() is called rather than
    // the overridden reject(), so no unsaved-changes question follows a save.
    done(result.outcome == core::authoring::SaveOutcome::Saved ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace authoring

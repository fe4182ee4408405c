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

namespace authoring {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Keeps only the allowed characters of what was typed or pasted; the caret stays at the end of what was kept.
void FilterLine(QLineEdit* edit, std::string_view allowed) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, allowed](const QString& text) {
        const QString kept = Q(core::authoring::KeepOnly(text.toStdString(), allowed));
        if (kept != text) {
            edit->setText(kept);
        }
    });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] {
        if (edit->text().trimmed().isEmpty()) {
            edit->setText(QStringLiteral("0"));
        }
    });
}

}  // namespace

TfrmBaseQuestion::TfrmBaseQuestion(TAuthoringContext& context, core::authoring::TQuestionEditorSetup setup,
                                   bool okEnabled, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_prompt(context.services.messages, context.services.progress),
      m_setup(setup),
      m_media(
          context,
          [this] {
              return core::authoring::TAttachmentOwner{
                  core::authoring::OwnerKind::Question, std::to_string(m_setup.questionnaireId), {}};
          },
          [this] { return m_setup.draft != nullptr ? m_setup.draft->PendingList() : nullptr; }) {
    m_editor = std::make_unique<core::authoring::TQuestionEditor>(context.database.Db().Connection(),
                                                                  context.log, m_prompt, setup);
    BuildControls();
    btnOK->setEnabled(okEnabled);
    txtIntro->SetReadOnly(!okEnabled);
    txtContent->SetReadOnly(!okEnabled);
    FormShow();
}

TfrmBaseQuestion::~TfrmBaseQuestion() = default;

void TfrmBaseQuestion::BuildControls() {
    setObjectName(m_setup.mode == core::authoring::EditorMode::Create ? "frmCreateQuestion"
                                                                      : "frmEditQuestion");
    resize(640, 600);
    selQuestionType = new QComboBox(this);
    selMNO = new QComboBox(this);
    txtSNO = new QLineEdit(QStringLiteral("1"), this);
    txtTitle = new QLineEdit(this);
    txtIntro = new THTMLEdit(m_context.colors, m_context.input, this);
    txtContent = new THTMLEdit(m_context.colors, m_context.input, this);
    txtAnswer = new QPlainTextEdit(this);
    txtAnswer->setMaximumHeight(48);
    txtScore = new QLineEdit(QStringLiteral("0"), this);
    txtSubScore = new QLineEdit(this);
    chkSpecialAnswer = new QCheckBox(QStringLiteral("反馈"), this);
    selRequired = new QComboBox(this);
    selRequired->addItems({QStringLiteral("非必做题"), QStringLiteral("选项必选"), QStringLiteral("反馈必填"),
                           QStringLiteral("必选必填")});
    const TDialogButtons dialogButtons = MakeDialogButtons(this, QStringLiteral("保存"));
    btnOK = dialogButtons.ok;
    btnCancel = dialogButtons.cancel;
    for (auto [widget, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {selQuestionType, "selQuestionType"},
             {selMNO, "selMNO"},
             {txtSNO, "txtSNO"},
             {txtTitle, "txtTitle"},
             {txtIntro, "txtIntro"},
             {txtContent, "txtContent"},
             {txtAnswer, "txtAnswer"},
             {txtScore, "txtScore"},
             {txtSubScore, "txtSubScore"},
             {chkSpecialAnswer, "chkSpecialAnswer"},
             {selRequired, "selRequired"},
         }) {
        widget->setObjectName(name);
    }
    // How options and letters are written, where they are typed: the separators are easy to miss.
    txtContent->setToolTip(QStringLiteral("选项之间用反引号 ` 分隔（键盘左上角），依次为选项 A、B、C……"));
    txtContent->Memo()->setPlaceholderText(QStringLiteral("选项之间用 ` 分隔，如：北京`上海`广州"));
    txtAnswer->setPlaceholderText(QStringLiteral("正确选项的字母，如 B；多选题用逗号分隔，如 A,C"));
    txtAnswer->setToolTip(QStringLiteral(
        "正确选项的字母（A 到 Z，不分大小写）；单选题和特殊单选题只填一个字母，多选题的字母用逗号或 ` 分隔"));
    txtSubScore->setPlaceholderText(
        QStringLiteral("多选题：部分正确的得分；特殊单选题：各选项分值，用 ` 分隔"));

    auto* form = new QFormLayout;
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(selQuestionType, 1);
    typeRow->addWidget(new QLabel(QStringLiteral("大题"), this));
    typeRow->addWidget(selMNO, 2);
    typeRow->addWidget(new QLabel(QStringLiteral("题号"), this));
    typeRow->addWidget(txtSNO, 1);
    form->addRow(QStringLiteral("题型"), typeRow);
    form->addRow(QStringLiteral("题目"), txtTitle);
    form->addRow(QStringLiteral("说明"), txtIntro);
    form->addRow(QStringLiteral("选项"), txtContent);
    form->addRow(QStringLiteral("答案"), txtAnswer);
    auto* scoreRow = new QHBoxLayout;
    scoreRow->addWidget(txtScore, 1);
    scoreRow->addWidget(new QLabel(QStringLiteral("附加"), this));
    scoreRow->addWidget(txtSubScore, 2);
    scoreRow->addWidget(chkSpecialAnswer);
    scoreRow->addWidget(selRequired);
    form->addRow(QStringLiteral("分值"), scoreRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(dialogButtons.row);

    FilterLine(txtSNO, core::authoring::DigitChars);
    FilterLine(txtScore, core::authoring::ScoreChars);
    connect(btnOK, &QPushButton::clicked, this, &TfrmBaseQuestion::ac_OKExecute);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(selRequired, &QComboBox::activated, this, &TfrmBaseQuestion::selRequiredChange);
    connect(txtContent, &THTMLEdit::OnChange, this, &TfrmBaseQuestion::txtContentChange);
    connect(chkSpecialAnswer, &QCheckBox::clicked, this, &TfrmBaseQuestion::chkSpecialAnswerClick);
    m_media.Connect(txtIntro);
    m_media.Connect(txtContent);
}

void TfrmBaseQuestion::FormShow() {
    m_loading = true;
    m_form = m_editor->Load();
    setWindowTitle(Q(m_form.caption));
    for (const auto& type : m_form.types) {
        selQuestionType->addItem(Q(type.name));
    }
    selQuestionType->setCurrentIndex(m_form.typeIndex);
    for (const auto& part : m_form.parts) {
        selMNO->addItem(Q(part.name));
    }
    selMNO->setCurrentIndex(m_form.partIndex);
    const core::authoring::TQuestionInput& input = m_form.input;
    txtSNO->setText(Q(input.sno));
    txtTitle->setText(Q(input.title));
    txtIntro->SetText(Q(input.intro));
    txtContent->SetText(Q(input.content));
    txtAnswer->setPlainText(Q(input.answer));
    txtScore->setText(Q(input.score));
    txtSubScore->setText(Q(input.subScore));
    chkSpecialAnswer->setChecked(input.specialAnswer);
    selRequired->setCurrentIndex(input.required);
    m_loading = false;
}

bool TfrmBaseQuestion::OptionsPresent() const {
    return !txtContent->Text().trimmed().isEmpty();
}

void TfrmBaseQuestion::selRequiredChange(int picked) {
    selRequired->setCurrentIndex(
        core::authoring::RequiredAfterPick(picked, OptionsPresent(), chkSpecialAnswer->isChecked()));
}

void TfrmBaseQuestion::txtContentChange() {
    if (!m_loading) {
        selRequired->setCurrentIndex(core::authoring::RequiredAfterOptionsChange(
            selRequired->currentIndex(), OptionsPresent(), chkSpecialAnswer->isChecked()));
    }
}

void TfrmBaseQuestion::chkSpecialAnswerClick() {
    selRequired->setCurrentIndex(core::authoring::RequiredAfterFeedbackClick(
        selRequired->currentIndex(), OptionsPresent(), chkSpecialAnswer->isChecked()));
}

core::authoring::TQuestionInput TfrmBaseQuestion::Input() const {
    core::authoring::TQuestionInput input;
    input.hasTypes = selQuestionType->count() > 0;
    if (input.hasTypes) {
        input.questionTypeId =
            static_cast<int>(m_form.types[static_cast<std::size_t>(selQuestionType->currentIndex())].id);
    }
    input.partId = static_cast<int>(m_form.parts[static_cast<std::size_t>(selMNO->currentIndex())].id);
    input.sno = txtSNO->text().toStdString();
    input.title = txtTitle->text().toStdString();
    input.intro = txtIntro->Text().toStdString();
    input.content = txtContent->Text().toStdString();
    input.answer = txtAnswer->toPlainText().toStdString();
    input.score = txtScore->text().toStdString();
    input.subScore = txtSubScore->text().toStdString();
    input.specialAnswer = chkSpecialAnswer->isChecked();
    input.required = selRequired->currentIndex();
    return input;
}

void TfrmBaseQuestion::ac_OKExecute() {
    if (!btnOK->isEnabled()) {
        return;
    }
    const core::authoring::TSaveResult result = m_editor->Save(Input());
    if (result.outcome == core::authoring::SaveOutcome::Invalid) {
        using core::authoring::QuestionField;
        QWidget* focus = txtTitle;
        switch (*result.focus) {
            case QuestionField::QuestionType:
                focus = selQuestionType;
                break;
            case QuestionField::SNO:
                focus = txtSNO;
                break;
            case QuestionField::Score:
                focus = txtScore;
                break;
            case QuestionField::SubScore:
                focus = txtSubScore;
                break;
            case QuestionField::Answer:
                focus = txtAnswer;
                break;
            case QuestionField::Intro:
                focus = txtIntro;
                break;
            case QuestionField::Content:
                focus = txtContent;
                break;
            case QuestionField::Title:
                break;
        }
        focus->setFocus();
        return;
    }
    if (result.outcome == core::authoring::SaveOutcome::Declined) {
        return;
    }
    done(result.outcome == core::authoring::SaveOutcome::Saved ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace authoring

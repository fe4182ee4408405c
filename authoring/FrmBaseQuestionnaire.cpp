#include "authoring/FrmBaseQuestionnaire.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "authoring/DialogButtons.h"
#include "authoring/FrmBaseQuestion.h"
#include "authoring/FrmBaseQuestionPart.h"
#include "core/authoring/AuthoringTexts.h"

namespace authoring {

namespace {

using core::authoring::EditorMode;
using core::authoring::SaveOutcome;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QTreeWidget* MakeList(QWidget* parent, const QStringList& columns, const char* name) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->header()->setStretchLastSection(true);
    // Narrow number columns, so the title column gets the width.
    for (int column = 0; column + 1 < columns.size(); ++column) {
        list->setColumnWidth(column, column == 3 ? 72 : 48);
    }
    return list;
}

}  // namespace

TfrmBaseQuestionnaire::TfrmBaseQuestionnaire(TAuthoringContext& context, std::int64_t questionnaireId,
                                             bool okEnabled, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_prompt(context.services.messages, context.services.progress),
      m_media(
          context,
          [this] {
              return core::authoring::TAttachmentOwner{
                  core::authoring::OwnerKind::Questionnaire, std::to_string(m_editor->QuestionnaireId()), {}};
          },
          [this] { return m_editor->Creating() ? m_editor->Draft().PendingList() : nullptr; }),
      m_okEnabled(okEnabled) {
    m_attachments = std::make_unique<core::authoring::TAttachmentStore>(context.database.Db().Connection(),
                                                                        context.paths.WebFolder());
    m_editor = std::make_unique<core::authoring::TQuestionnaireEditor>(
        context.database.Db().Connection(), context.log, m_prompt, m_attachments.get(), questionnaireId);
    BuildControls();
    FormShow();
}

TfrmBaseQuestionnaire::~TfrmBaseQuestionnaire() = default;

void TfrmBaseQuestionnaire::BuildControls() {
    setObjectName(m_editor->Creating() ? "frmCreateQuestionnaire" : "frmEditQuestionnaire");
    resize(960, 640);
    selCategory = new QComboBox(this);
    selCategory->setObjectName("selCategory");
    txtTitle = new QLineEdit(this);
    txtTitle->setObjectName("txtTitle");
    txtContent = new THTMLEdit(m_context.colors, m_context.input, this);
    txtContent->setObjectName("txtContent");
    txtEvaluation = new THTMLEdit(m_context.colors, m_context.input, this);
    txtEvaluation->setObjectName("txtEvaluation");
    txtScore = new QLineEdit(QStringLiteral("0"), this);
    txtScore->setObjectName("txtScore");
    lstQuestionPart = MakeList(this, {QStringLiteral("序号"), QStringLiteral("大题"), QStringLiteral("标题")},
                               "lstQuestionPart");
    lstQuestion = MakeList(this,
                           {QStringLiteral("序号"), QStringLiteral("大题"), QStringLiteral("题号"),
                            QStringLiteral("题型"), QStringLiteral("题目")},
                           "lstQuestion");
    const TDialogButtons dialogButtons = MakeDialogButtons(this, QStringLiteral("保存"));
    btnOK = dialogButtons.ok;
    btnCancel = dialogButtons.cancel;

    auto* header = new QWidget(this);
    auto* form = new QFormLayout(header);
    form->addRow(QStringLiteral("类别"), selCategory);
    form->addRow(QStringLiteral("标题"), txtTitle);
    form->addRow(QStringLiteral("说明"), txtContent);
    form->addRow(QStringLiteral("答案"), txtEvaluation);
    form->addRow(QStringLiteral("总分"), txtScore);
    auto* lists = new QSplitter(Qt::Vertical, this);
    lists->addWidget(lstQuestionPart);
    lists->addWidget(lstQuestion);
    lists->setStretchFactor(1, 2);
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(header);
    body->addWidget(lists);
    body->setStretchFactor(0, 1);
    body->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(body, 1);
    layout->addLayout(dialogButtons.row);

    mnuQuestion = new QMenu(this);
    mnuQuestion->setObjectName("mnuQuestion");
    ac_AddQuestion = mnuQuestion->addAction(QStringLiteral("问题创建"), this,
                                            &TfrmBaseQuestionnaire::ac_AddQuestionExecute);
    ac_EditQuestion = mnuQuestion->addAction(QStringLiteral("问题编辑"), this,
                                             &TfrmBaseQuestionnaire::ac_EditQuestionExecute);
    ac_DeleteQuestion = mnuQuestion->addAction(QStringLiteral("问题删除"), this,
                                               &TfrmBaseQuestionnaire::ac_DeleteQuestionExecute);
    mnuQuestionPart = new QMenu(this);
    mnuQuestionPart->setObjectName("mnuQuestionPart");
    ac_AddQuestionPart = mnuQuestionPart->addAction(QStringLiteral("大题创建"), this,
                                                    &TfrmBaseQuestionnaire::ac_AddQuestionPartExecute);
    ac_EditQuestionPart = mnuQuestionPart->addAction(QStringLiteral("大题编辑"), this,
                                                     &TfrmBaseQuestionnaire::ac_EditQuestionPartExecute);
    ac_DeleteQuestionPat = mnuQuestionPart->addAction(QStringLiteral("大题删除"), this,
                                                      &TfrmBaseQuestionnaire::ac_DeleteQuestionPatExecute);
    connect(lstQuestion, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateMenus();
        mnuQuestion->popup(lstQuestion->viewport()->mapToGlobal(at));
    });
    connect(lstQuestionPart, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateMenus();
        mnuQuestionPart->popup(lstQuestionPart->viewport()->mapToGlobal(at));
    });
    connect(lstQuestion, &QTreeWidget::itemDoubleClicked, this, [this] { ac_EditQuestionExecute(); });
    connect(lstQuestionPart, &QTreeWidget::itemDoubleClicked, this, [this] { ac_EditQuestionPartExecute(); });
    connect(lstQuestion, &QTreeWidget::itemSelectionChanged, this, &TfrmBaseQuestionnaire::UpdateMenus);
    connect(lstQuestionPart, &QTreeWidget::itemSelectionChanged, this, &TfrmBaseQuestionnaire::UpdateMenus);

    connect(txtScore, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString kept = Q(core::authoring::KeepOnly(text.toStdString(), core::authoring::ScoreChars));
        if (kept != text) {
            txtScore->setText(kept);
        }
    });
    connect(txtScore, &QLineEdit::editingFinished, this, [this] {
        if (txtScore->text().trimmed().isEmpty()) {
            txtScore->setText(QStringLiteral("0"));
        }
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmBaseQuestionnaire::ac_OKExecute);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBaseQuestionnaire::btnCancelClick);
    m_media.Connect(txtContent);
    m_media.Connect(txtEvaluation);
}

void TfrmBaseQuestionnaire::FormShow() {
    m_form = m_editor->Load();
    setWindowTitle(Q(m_form.caption));
    for (const auto& category : m_form.categories) {
        selCategory->addItem(Q(category.text));
    }
    selCategory->setCurrentIndex(m_form.categoryIndex);
    if (!m_editor->Creating()) {
        txtTitle->setText(Q(m_form.header.title));
        txtContent->SetText(Q(m_form.header.content));
        txtEvaluation->SetText(Q(m_form.header.evaluation));
        txtScore->setText(Q(m_form.header.score));
    }
    const bool editable = m_editor->Creating() || m_okEnabled;
    btnOK->setEnabled(editable);
    txtContent->SetReadOnly(!editable);
    txtEvaluation->SetReadOnly(!editable);
    if (!editable) {
        // Nothing can be lost in a view-only window: Escape and 关闭 close it without a question.
        m_editor->AllowClose();
    }
    ShowRows();
}

void TfrmBaseQuestionnaire::ShowRows() {
    lstQuestionPart->clear();
    for (const auto& row : m_editor->PartRows()) {
        lstQuestionPart->addTopLevelItem(
            new QTreeWidgetItem({QString::number(row.key), QString::number(row.ordinal), Q(row.title)}));
    }
    lstQuestion->clear();
    for (const auto& row : m_editor->QuestionRows()) {
        lstQuestion->addTopLevelItem(
            new QTreeWidgetItem({QString::number(row.key), QString::number(row.part),
                                 QString::number(row.sno), Q(row.typeName), Q(row.title)}));
    }
    UpdateMenus();
}

// Edit and delete need a selected row; create and delete need an editable window.
void TfrmBaseQuestionnaire::UpdateMenus() {
    const bool editable = btnOK->isEnabled();
    const bool question = SelectedRow(lstQuestion) >= 0;
    const bool part = SelectedRow(lstQuestionPart) >= 0;
    ac_AddQuestion->setEnabled(editable);
    ac_DeleteQuestion->setEnabled(editable);
    ac_AddQuestionPart->setEnabled(editable);
    ac_DeleteQuestionPat->setEnabled(editable);
    ac_EditQuestion->setVisible(question);
    ac_DeleteQuestion->setVisible(question);
    ac_EditQuestionPart->setVisible(part);
    ac_DeleteQuestionPat->setVisible(part);
}

int TfrmBaseQuestionnaire::SelectedRow(QTreeWidget* list) const {
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
}

void TfrmBaseQuestionnaire::ac_OKExecute() {
    if (!btnOK->isEnabled()) {
        return;
    }
    core::authoring::TQuestionnaireHeader header;
    const int category = selCategory->currentIndex();
    if (category >= 0) {
        header.categoryId = m_form.categories[static_cast<std::size_t>(category)].categoryId;
    }
    header.title = txtTitle->text().toStdString();
    header.content = txtContent->Text().toStdString();
    header.evaluation = txtEvaluation->Text().toStdString();
    header.score = txtScore->text().toStdString();
    std::optional<core::authoring::HeaderField> focus;
    const SaveOutcome outcome = m_editor->SaveHeader(header, selCategory->count() > 0, &focus);
    if (outcome == SaveOutcome::Invalid) {
        QWidget* fields[] = {selCategory, txtTitle, txtScore, txtContent, txtEvaluation};
        fields[static_cast<int>(*focus)]->setFocus();
        return;
    }
    m_closing = true;
    done(outcome == SaveOutcome::Saved ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmBaseQuestionnaire::btnCancelClick() {
    m_editor->AllowClose();
    reject();
}

void TfrmBaseQuestionnaire::reject() {
    if (m_closing || m_editor->CanClose()) {
        m_closing = true;
        QDialog::reject();
    }
}

void TfrmBaseQuestionnaire::closeEvent(QCloseEvent* event) {
    if (m_closing || m_editor->CanClose()) {
        m_closing = true;
        event->accept();
    } else {
        event->ignore();
    }
}

void TfrmBaseQuestionnaire::ac_AddQuestionExecute() {
    if (!btnOK->isEnabled()) {
        return;
    }
    TfrmBaseQuestion editor(m_context, m_editor->QuestionSetup(EditorMode::Create), true, this);
    m_context.services.modal.Run(editor);
    if (editor.Saved()) {
        m_editor->QuestionAdded(editor.QuestionId());
        ShowRows();
    }
}

void TfrmBaseQuestionnaire::ac_EditQuestionExecute() {
    const int row = SelectedRow(lstQuestion);
    if (row < 0) {
        return;
    }
    TfrmBaseQuestion editor(m_context, m_editor->QuestionSetup(EditorMode::Edit, row), btnOK->isEnabled(),
                            this);
    m_context.services.modal.Run(editor);
    if (editor.Saved()) {
        m_editor->QuestionEdited(row);
        ShowRows();
    }
}

void TfrmBaseQuestionnaire::ac_DeleteQuestionExecute() {
    const int row = SelectedRow(lstQuestion);
    if (row >= 0 && btnOK->isEnabled() && m_editor->DeleteQuestion(row)) {
        ShowRows();
    }
}

void TfrmBaseQuestionnaire::ac_AddQuestionPartExecute() {
    if (!btnOK->isEnabled()) {
        return;
    }
    TfrmBaseQuestionPart editor(m_context, m_editor->PartSetup(EditorMode::Create), true, this);
    m_context.services.modal.Run(editor);
    if (editor.Saved()) {
        m_editor->PartAdded(editor.PartId());
        ShowRows();
    }
}

void TfrmBaseQuestionnaire::ac_EditQuestionPartExecute() {
    const int row = SelectedRow(lstQuestionPart);
    if (row < 0) {
        return;
    }
    TfrmBaseQuestionPart editor(m_context, m_editor->PartSetup(EditorMode::Edit, row), btnOK->isEnabled(),
                                this);
    m_context.services.modal.Run(editor);
    if (editor.Saved()) {
        m_editor->PartEdited(row);
        ShowRows();
    }
}

void TfrmBaseQuestionnaire::ac_DeleteQuestionPatExecute() {
    const int row = SelectedRow(lstQuestionPart);
    if (row >= 0 && btnOK->isEnabled() && m_editor->DeletePart(row)) {
        ShowRows();
    }
}

}  // namespace authoring

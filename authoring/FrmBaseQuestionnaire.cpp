/*
 * Builds the questionnaire editor. A header form with category, title, HTML content and
 * evaluation, and score sits beside two lists, one of parts and one of questions, and each list
 * has a context menu and matching buttons. TQuestionnaireEditor is the presenter: Load fills the
 * form, PartRows and QuestionRows fill the lists, and SaveHeader stores the header. Part and
 * question dialogs are opened modally with setups the presenter supplies; after a save it is told
 * of the added or edited row and the lists are redrawn. Editability is read from the OK button's
 * enabled state, set once in FormShow, and closing goes through the presenter's CanClose unless
 * m_closing is already set.
 */
#include "authoring/FrmBaseQuestionnaire.h"

#include <tuple>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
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
#include "ui/QtText.h"

using ui::Q;

namespace authoring {

namespace {

using core::authoring::EditorMode;
using core::authoring::SaveOutcome;

// Makes a flat, single-selection list whose context menu is raised by the window and whose last
// column stretches.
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
        // Every column but the last gets a fixed width. In the question list, columns 0 to 2 get
        // 48 and column 3 gets 72; in the part list, columns 0 and 1 get 48.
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
              // Both media lambdas dereference m_editor, which is only created in the body, so
              // they must not run during construction.
              return core::authoring::TAttachmentOwner{
                  core::authoring::OwnerKind::Questionnaire, std::to_string(m_editor->QuestionnaireId()), {}};
          },
          [this] { return m_editor->Creating() ? m_editor->Draft().PendingList() : nullptr; }),
      m_okEnabled(okEnabled) {
    // The attachment store is created before the editor, which receives a raw pointer to it; the
    // window owns both.
    m_attachments = std::make_unique<core::authoring::TAttachmentStore>(context.database.Db().Connection(),
                                                                        context.paths.WebFolder());
    m_editor = std::make_unique<core::authoring::TQuestionnaireEditor>(
        context.database.Db().Connection(), context.log, m_prompt, m_attachments.get(), questionnaireId);
    // BuildControls must come before FormShow, because FormShow fills the controls it creates.
    BuildControls();
    FormShow();
}

TfrmBaseQuestionnaire::~TfrmBaseQuestionnaire() = default;

void TfrmBaseQuestionnaire::BuildControls() {
    setObjectName(m_editor->Creating() ? "frmCreateQuestionnaire" : "frmEditQuestionnaire");
    resize(960, 640);
    m_selCategory = new QComboBox(this);
    m_selCategory->setObjectName("selCategory");
    m_txtTitle = new QLineEdit(this);
    m_txtTitle->setObjectName("txtTitle");
    m_txtContent = new THTMLEdit(m_context.colors, m_context.input, this);
    m_txtContent->setObjectName("txtContent");
    m_txtEvaluation = new THTMLEdit(m_context.colors, m_context.input, this);
    m_txtEvaluation->setObjectName("txtEvaluation");
    // The score starts at "0", which a new questionnaire keeps because FormShow loads header
    // fields only when editing.
    m_txtScore = new QLineEdit(QStringLiteral("0"), this);
    m_txtScore->setObjectName("txtScore");
    m_lstQuestionPart = MakeList(
        this, {QStringLiteral("序号"), QStringLiteral("大题"), QStringLiteral("标题")}, "lstQuestionPart");
    m_lstQuestion = MakeList(this,
                             {QStringLiteral("序号"), QStringLiteral("大题"), QStringLiteral("题号"),
                              QStringLiteral("题型"), QStringLiteral("题目")},
                             "lstQuestion");
    const TDialogButtons dialogButtons = MakeDialogButtons(this, QStringLiteral("保存"));
    m_btnOK = dialogButtons.ok;
    m_btnCancel = dialogButtons.cancel;

    auto* header = new QWidget(this);
    auto* form = new QFormLayout(header);
    form->addRow(QStringLiteral("类别"), m_selCategory);
    form->addRow(QStringLiteral("标题"), m_txtTitle);
    form->addRow(QStringLiteral("说明"), m_txtContent);
    form->addRow(QStringLiteral("答案"), m_txtEvaluation);
    form->addRow(QStringLiteral("总分"), m_txtScore);
    auto* lists = new QSplitter(Qt::Vertical, this);
    lists->addWidget(ListWithButtons(m_lstQuestionPart, lists));
    lists->addWidget(ListWithButtons(m_lstQuestion, lists));
    // The question list gets twice the stretch of the part list.
    lists->setStretchFactor(1, 2);
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(header);
    body->addWidget(lists);
    body->setStretchFactor(0, 1);
    body->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(body, 1);
    layout->addLayout(dialogButtons.row);

    m_mnuQuestion = new QMenu(this);
    m_mnuQuestion->setObjectName("mnuQuestion");
    m_acAddQuestion = m_mnuQuestion->addAction(QStringLiteral("问题创建"), this,
                                               &TfrmBaseQuestionnaire::ac_AddQuestionExecute);
    m_acEditQuestion = m_mnuQuestion->addAction(QStringLiteral("问题编辑"), this,
                                                &TfrmBaseQuestionnaire::ac_EditQuestionExecute);
    m_acDeleteQuestion = m_mnuQuestion->addAction(QStringLiteral("问题删除"), this,
                                                  &TfrmBaseQuestionnaire::ac_DeleteQuestionExecute);
    m_mnuQuestionPart = new QMenu(this);
    m_mnuQuestionPart->setObjectName("mnuQuestionPart");
    m_acAddQuestionPart = m_mnuQuestionPart->addAction(QStringLiteral("大题创建"), this,
                                                       &TfrmBaseQuestionnaire::ac_AddQuestionPartExecute);
    m_acEditQuestionPart = m_mnuQuestionPart->addAction(QStringLiteral("大题编辑"), this,
                                                        &TfrmBaseQuestionnaire::ac_EditQuestionPartExecute);
    m_acDeleteQuestionPat = m_mnuQuestionPart->addAction(QStringLiteral("大题删除"), this,
                                                         &TfrmBaseQuestionnaire::ac_DeleteQuestionPatExecute);
    const std::pair<QAction*, const char*> names[] = {
        {m_acAddQuestion, "ac_AddQuestion"},           {m_acEditQuestion, "ac_EditQuestion"},
        {m_acDeleteQuestion, "ac_DeleteQuestion"},     {m_acAddQuestionPart, "ac_AddQuestionPart"},
        {m_acEditQuestionPart, "ac_EditQuestionPart"}, {m_acDeleteQuestionPat, "ac_DeleteQuestionPat"}};
    for (const auto& [action, name] : names) {
        action->setObjectName(name);
    }
    // Each list's entries also as buttons above it, usable as the menu shows them.
    const std::tuple<QWidget*, QAction*, const char*> buttons[] = {
        {m_lstQuestionPart, m_acAddQuestionPart, "btnAddQuestionPart"},
        {m_lstQuestionPart, m_acEditQuestionPart, "btnEditQuestionPart"},
        {m_lstQuestionPart, m_acDeleteQuestionPat, "btnDeleteQuestionPart"},
        {m_lstQuestion, m_acAddQuestion, "btnAddQuestion"},
        {m_lstQuestion, m_acEditQuestion, "btnEditQuestion"},
        {m_lstQuestion, m_acDeleteQuestion, "btnDeleteQuestion"}};
    for (const auto& [list, action, name] : buttons) {
        // Each button sits in the holder made by ListWithButtons and goes into the row layout at
        // item 0 of that holder's layout, which is what makes the static_cast hold. Without
        // auto-default, a focused button never becomes the button that Enter presses.
        auto* button = new QPushButton(action->text(), list->parentWidget());
        button->setObjectName(name);
        button->setAutoDefault(false);
        static_cast<QBoxLayout*>(list->parentWidget()->layout()->itemAt(0)->layout())->addWidget(button);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        // Each button is kept with its action so that UpdateMenus can mirror the action's state on
        // it.
        m_listButtons.emplace_back(button, action);
    }
    for (QWidget* list : {static_cast<QWidget*>(m_lstQuestionPart), static_cast<QWidget*>(m_lstQuestion)}) {
        // Adding the stretch after all the buttons keeps them packed to the left of the row.
        static_cast<QBoxLayout*>(list->parentWidget()->layout()->itemAt(0)->layout())->addStretch(1);
    }
    connect(m_lstQuestion, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu is refreshed right before it pops up, so its entries match the current
        // selection; the position arrives in viewport coordinates, hence the mapping from the
        // viewport.
        UpdateMenus();
        m_mnuQuestion->popup(m_lstQuestion->viewport()->mapToGlobal(at));
    });
    connect(m_lstQuestionPart, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateMenus();
        m_mnuQuestionPart->popup(m_lstQuestionPart->viewport()->mapToGlobal(at));
    });
    // Double-click opens the editor even in a view-only window, because the edit actions are never
    // disabled and the child then opens with OK off.
    connect(m_lstQuestion, &QTreeWidget::itemDoubleClicked, this, [this] { ac_EditQuestionExecute(); });
    connect(m_lstQuestionPart, &QTreeWidget::itemDoubleClicked, this,
            [this] { ac_EditQuestionPartExecute(); });
    connect(m_lstQuestion, &QTreeWidget::itemSelectionChanged, this, &TfrmBaseQuestionnaire::UpdateMenus);
    connect(m_lstQuestionPart, &QTreeWidget::itemSelectionChanged, this, &TfrmBaseQuestionnaire::UpdateMenus);

    // textEdited fires only on user edits and not on setText, so rewriting the text here does not
    // re-enter the filter; characters outside ScoreChars are dropped.
    connect(m_txtScore, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString kept = Q(core::authoring::KeepOnly(text.toStdString(), core::authoring::ScoreChars));
        if (kept != text) {
            m_txtScore->setText(kept);
        }
    });
    connect(m_txtScore, &QLineEdit::editingFinished, this, [this] {
        // A score left empty when editing ends becomes "0".
        if (m_txtScore->text().trimmed().isEmpty()) {
            m_txtScore->setText(QStringLiteral("0"));
        }
    });
    connect(m_btnOK, &QPushButton::clicked, this, &TfrmBaseQuestionnaire::ac_OKExecute);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmBaseQuestionnaire::btnCancelClick);
    m_media.Connect(m_txtContent);
    m_media.Connect(m_txtEvaluation);
}

void TfrmBaseQuestionnaire::FormShow() {
    m_form = m_editor->Load();
    setWindowTitle(Q(m_form.caption));
    for (const auto& category : m_form.categories) {
        m_selCategory->addItem(Q(category.text));
    }
    // categoryIndex picks the loaded or default category among the entries just added.
    m_selCategory->setCurrentIndex(m_form.categoryIndex);
    if (!m_editor->Creating()) {
        m_txtTitle->setText(Q(m_form.header.title));
        m_txtContent->SetText(Q(m_form.header.content));
        m_txtEvaluation->SetText(Q(m_form.header.evaluation));
        m_txtScore->setText(Q(m_form.header.score));
    }
    // A new questionnaire is always editable, whatever okEnabled says.
    const bool editable = m_editor->Creating() || m_okEnabled;
    m_btnOK->setEnabled(editable);
    m_txtContent->SetReadOnly(!editable);
    m_txtEvaluation->SetReadOnly(!editable);
    // View-only (the preview of the topic windows, the table browsers): nothing takes typing, and
    // the caption names what is shown, not an editor.
    m_txtTitle->setReadOnly(!editable);
    m_txtScore->setReadOnly(!editable);
    m_selCategory->setEnabled(editable);
    if (!editable) {
        setWindowTitle(QStringLiteral("问卷原型 - ") + Q(m_form.header.title));
        // Nothing can be lost in a view-only window: Escape and 关闭 close it without a question.
        m_editor->AllowClose();
    }
    ShowRows();
    UpdateMenus();
}

// Both lists are rebuilt from scratch, which drops the selection; a row's index in the list is the
// index that the edit and delete actions hand back to the presenter.
void TfrmBaseQuestionnaire::ShowRows() {
    m_lstQuestionPart->clear();
    for (const auto& row : m_editor->PartRows()) {
        m_lstQuestionPart->addTopLevelItem(
            new QTreeWidgetItem({QString::number(row.key), QString::number(row.ordinal), Q(row.title)}));
    }
    m_lstQuestion->clear();
    for (const auto& row : m_editor->QuestionRows()) {
        m_lstQuestion->addTopLevelItem(
            new QTreeWidgetItem({QString::number(row.key), QString::number(row.part),
                                 QString::number(row.sno), Q(row.typeName), Q(row.title)}));
    }
    UpdateMenus();
}

// Edit and delete need a selected row; create and delete need an editable window.
void TfrmBaseQuestionnaire::UpdateMenus() {
    // Editability is read from the OK button, which FormShow set.
    const bool editable = m_btnOK->isEnabled();
    const bool question = SelectedRow(m_lstQuestion) >= 0;
    const bool part = SelectedRow(m_lstQuestionPart) >= 0;
    m_acAddQuestion->setEnabled(editable);
    m_acDeleteQuestion->setEnabled(editable);
    m_acAddQuestionPart->setEnabled(editable);
    m_acDeleteQuestionPat->setEnabled(editable);
    // Without a selection, edit and delete are hidden rather than disabled. A button is enabled
    // only when its action is both enabled and visible: in a view-only window with a question
    // selected, the edit button works but the delete button is greyed out.
    m_acEditQuestion->setVisible(question);
    m_acDeleteQuestion->setVisible(question);
    m_acEditQuestionPart->setVisible(part);
    m_acDeleteQuestionPat->setVisible(part);
    for (const auto& [button, action] : m_listButtons) {
        button->setEnabled(action->isEnabled() && action->isVisible());
    }
}

// The list under a row of buttons (added by BuildControls), in one widget for the splitter.
QWidget* TfrmBaseQuestionnaire::ListWithButtons(QTreeWidget* list, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // This empty row is deliberately item 0 of the holder's layout, since BuildControls later
    // finds it there to add the buttons and the stretch.
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    // Reparenting moves the list into the holder, so that the holder can go into the splitter as
    // one widget.
    list->setParent(holder);
    layout->addWidget(list, 1);
    return holder;
}

int TfrmBaseQuestionnaire::SelectedRow(QTreeWidget* list) const {
    const auto selected = list->selectedItems();
    // Returns the top-level index of the selected item, or -1 when nothing is selected; single
    // selection means at most one item.
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
}

void TfrmBaseQuestionnaire::ac_OKExecute() {
    if (!m_btnOK->isEnabled()) {
        return;
    }
    core::authoring::TQuestionnaireHeader header;
    const int category = m_selCategory->currentIndex();
    // currentIndex is -1 when there are no categories, so categoryId keeps its default; SaveHeader
    // is told separately whether any category exists.
    if (category >= 0) {
        header.categoryId = m_form.categories[static_cast<std::size_t>(category)].categoryId;
    }
    header.title = m_txtTitle->text().toStdString();
    header.content = m_txtContent->Text().toStdString();
    header.evaluation = m_txtEvaluation->Text().toStdString();
    header.score = m_txtScore->text().toStdString();
    std::optional<core::authoring::HeaderField> focus;
    const SaveOutcome outcome = m_editor->SaveHeader(header, m_selCategory->count() > 0, &focus);
    if (outcome == SaveOutcome::Invalid) {
        // The order of this array must match HeaderField's values, and on Invalid the presenter is
        // relied on to have set focus.
        QWidget* fields[] = {m_selCategory, m_txtTitle, m_txtScore, m_txtContent, m_txtEvaluation};
        fields[static_cast<int>(*focus)]->setFocus();
        return;
    }
    // Setting m_closing makes any later reject or close event let the window go without asking
    // again.
    m_closing = true;
    done(outcome == SaveOutcome::Saved ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmBaseQuestionnaire::btnCancelClick() {
    // Cancel first calls AllowClose, the same call that lets a view-only window close without a
    // question, and then goes through reject.
    m_editor->AllowClose();
    reject();
}

void TfrmBaseQuestionnaire::reject() {
    // Escape and reject calls close the window only once m_closing is set or CanClose agrees;
    // otherwise it stays open.
    if (m_closing || m_editor->CanClose()) {
        m_closing = true;
        QDialog::reject();
    }
}

void TfrmBaseQuestionnaire::closeEvent(QCloseEvent* event) {
    // The title bar's close button passes through the same check and ignores the event when
    // closing is refused.
    if (m_closing || m_editor->CanClose()) {
        m_closing = true;
        event->accept();
    } else {
        event->ignore();
    }
}

void TfrmBaseQuestionnaire::ac_AddQuestionExecute() {
    if (!m_btnOK->isEnabled()) {
        return;
    }
    // Create is only reachable in an editable window, so the child always opens with OK enabled.
    // The dialog is a stack object read right after Run, which relies on Run returning only after
    // the dialog has closed.
    TfrmBaseQuestion editor(m_context, m_editor->QuestionSetup(EditorMode::Create), true, this);
    m_context.services.modal.Run(editor);
    if (editor.Saved()) {
        // The presenter records the new id before the lists are redrawn from its rows.
        m_editor->QuestionAdded(editor.QuestionId());
        ShowRows();
    }
}

void TfrmBaseQuestionnaire::ac_EditQuestionExecute() {
    const int row = SelectedRow(m_lstQuestion);
    if (row < 0) {
        return;
    }
    // The row index chooses the question from the presenter's QuestionRows order, and the child
    // inherits this window's OK state.
    TfrmBaseQuestion editor(m_context, m_editor->QuestionSetup(EditorMode::Edit, row), m_btnOK->isEnabled(),
                            this);
    m_context.services.modal.Run(editor);
    if (editor.Saved()) {
        m_editor->QuestionEdited(row);
        ShowRows();
    }
}

void TfrmBaseQuestionnaire::ac_DeleteQuestionExecute() {
    const int row = SelectedRow(m_lstQuestion);
    // Short-circuiting skips DeleteQuestion when nothing is selected or the window is view-only;
    // the lists are redrawn only when the presenter reports a deletion.
    if (row >= 0 && m_btnOK->isEnabled() && m_editor->DeleteQuestion(row)) {
        ShowRows();
    }
}

void TfrmBaseQuestionnaire::ac_AddQuestionPartExecute() {
    if (!m_btnOK->isEnabled()) {
        return;
    }
    // The part dialog follows the same pattern as questions: always editable on create, with the
    // new id recorded before the redraw.
    TfrmBaseQuestionPart editor(m_context, m_editor->PartSetup(EditorMode::Create), true, this);
    m_context.services.modal.Run(editor);
    if (editor.Saved()) {
        m_editor->PartAdded(editor.PartId());
        ShowRows();
    }
}

void TfrmBaseQuestionnaire::ac_EditQuestionPartExecute() {
    const int row = SelectedRow(m_lstQuestionPart);
    if (row < 0) {
        return;
    }
    // The row index selects from the presenter's PartRows order, and the part dialog inherits this
    // window's OK state.
    TfrmBaseQuestionPart editor(m_context, m_editor->PartSetup(EditorMode::Edit, row), m_btnOK->isEnabled(),
                                this);
    m_context.services.modal.Run(editor);
    if (editor.Saved()) {
        m_editor->PartEdited(row);
        ShowRows();
    }
}

void TfrmBaseQuestionnaire::ac_DeleteQuestionPatExecute() {
    const int row = SelectedRow(m_lstQuestionPart);
    // The same guards apply as for questions: a part row must be selected and the window editable,
    // and the redraw happens only when DeletePart succeeds.
    if (row >= 0 && m_btnOK->isEnabled() && m_editor->DeletePart(row)) {
        ShowRows();
    }
}

}  // namespace authoring

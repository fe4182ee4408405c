#pragma once
// TfrmBaseQuestionnaire: the questionnaire editor's window, for a new questionnaire (the create
// window, everything in memory until "保存") or a stored one (the edit window, editable or
// view-only). The presenter is TQuestionnaireEditor; this window holds the controls and opens the
// question and part editors.

#include <QDialog>
#include <memory>
#include <utility>
#include <vector>

#include "authoring/AuthoringContext.h"
#include "authoring/HTMLEdit.h"
#include "authoring/MediaInserter.h"
#include "core/authoring/QuestionnaireEditor.h"
#include "ui/AdminPromptAdapter.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace authoring {

class TfrmBaseQuestionnaire : public QDialog {
    Q_OBJECT

public:
    // questionnaireId 0: the create window. okEnabled: false opens a stored questionnaire view-only.
    TfrmBaseQuestionnaire(TAuthoringContext& context, std::int64_t questionnaireId, bool okEnabled,
                          QWidget* parent = nullptr);
    ~TfrmBaseQuestionnaire() override;

    bool Saved() const { return m_editor->Saved(); }
    std::int64_t QuestionnaireId() const { return m_editor->QuestionnaireId(); }
    core::authoring::TQuestionnaireEditor& Editor() { return *m_editor; }

    void ac_OKExecute();
    void btnCancelClick();
    void ac_AddQuestionExecute();
    void ac_EditQuestionExecute();
    void ac_DeleteQuestionExecute();
    void ac_AddQuestionPartExecute();
    void ac_EditQuestionPartExecute();
    void ac_DeleteQuestionPatExecute();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QComboBox* m_selCategory = nullptr;
    QLineEdit* m_txtTitle = nullptr;
    THTMLEdit* m_txtContent = nullptr;
    THTMLEdit* m_txtEvaluation = nullptr;
    QLineEdit* m_txtScore = nullptr;
    QTreeWidget* m_lstQuestionPart = nullptr;
    QTreeWidget* m_lstQuestion = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QMenu* m_mnuQuestion = nullptr;
    QMenu* m_mnuQuestionPart = nullptr;
    QAction* m_acAddQuestion = nullptr;
    QAction* m_acEditQuestion = nullptr;
    QAction* m_acDeleteQuestion = nullptr;
    QAction* m_acAddQuestionPart = nullptr;
    QAction* m_acEditQuestionPart = nullptr;
    QAction* m_acDeleteQuestionPat = nullptr;

    void BuildControls();
    void FormShow();
    void ShowRows();
    void UpdateMenus();
    int SelectedRow(QTreeWidget* list) const;
    static QWidget* ListWithButtons(QTreeWidget* list, QWidget* parent);

    TAuthoringContext& m_context;
    ui::TAdminPromptAdapter m_prompt;
    std::unique_ptr<core::authoring::TAttachmentStore> m_attachments;
    std::unique_ptr<core::authoring::TQuestionnaireEditor> m_editor;
    TMediaInserter m_media;
    core::authoring::TQuestionnaireForm m_form;
    bool m_okEnabled;
    bool m_closing = false;
    std::vector<std::pair<QPushButton*, QAction*>> m_listButtons;  // above the lists
};

}  // namespace authoring

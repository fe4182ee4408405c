#pragma once
// TfrmBaseQuestion: the question editor's window. The controls, input filters and required-selector
// rules live here; loading, the input check and saving are the presenter's (TQuestionEditor).

#include <QDialog>
#include <QStringList>
#include <memory>

#include "authoring/AuthoringContext.h"
#include "authoring/HTMLEdit.h"
#include "authoring/MediaInserter.h"
#include "core/authoring/QuestionEditor.h"
#include "ui/AdminPromptAdapter.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace authoring {

class TfrmBaseQuestion : public QDialog {
    Q_OBJECT

public:
    // okEnabled: the opener's own OK state, so a view-only questionnaire opens view-only questions.
    TfrmBaseQuestion(TAuthoringContext& context, core::authoring::TQuestionEditorSetup setup, bool okEnabled,
                     QWidget* parent = nullptr);
    ~TfrmBaseQuestion() override;

    bool Saved() const { return m_editor->Saved(); }
    std::int64_t QuestionId() const { return m_editor->QuestionId(); }

    void FormShow();
    void ac_OKExecute();
    // 关闭, Escape and the title bar's button: edits not saved are asked about first.
    void reject() override;

private:
    QComboBox* m_selQuestionType = nullptr;
    QComboBox* m_selMNO = nullptr;
    QLineEdit* m_txtSNO = nullptr;
    QLineEdit* m_txtTitle = nullptr;
    THTMLEdit* m_txtIntro = nullptr;
    THTMLEdit* m_txtContent = nullptr;
    QPlainTextEdit* m_txtAnswer = nullptr;
    QLineEdit* m_txtScore = nullptr;
    QLineEdit* m_txtSubScore = nullptr;
    QCheckBox* m_chkSpecialAnswer = nullptr;
    QComboBox* m_selRequired = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;

    void BuildControls();
    core::authoring::TQuestionInput Input() const;
    // Every field's value, to tell an edited window from the one loaded.
    QStringList FieldValues() const;
    QStringList m_loadedValues;
    bool OptionsPresent() const;
    void selRequiredChange(int picked);
    void txtContentChange();
    void chkSpecialAnswerClick();

    TAuthoringContext& m_context;
    ui::TAdminPromptAdapter m_prompt;
    core::authoring::TQuestionEditorSetup m_setup;
    std::unique_ptr<core::authoring::TQuestionEditor> m_editor;
    TMediaInserter m_media;
    core::authoring::TQuestionForm m_form;
    bool m_loading = false;
};

}  // namespace authoring

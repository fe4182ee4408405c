/*
 * Declares the part editor dialog, which owns its presenter, prompt adapter and media inserter and
 * passes the presenter's saved flag and part id on to whoever opened it.
 */
#pragma once
// TfrmBaseQuestionPart: the part ("大题") editor's window; the presenter is TPartEditor.

#include <QDialog>
#include <memory>

#include "authoring/AuthoringContext.h"
#include "authoring/HTMLEdit.h"
#include "authoring/MediaInserter.h"
#include "core/authoring/PartEditor.h"
#include "ui/AdminPromptAdapter.h"

class QLineEdit;
class QPushButton;

namespace authoring {

class TfrmBaseQuestionPart : public QDialog {
    Q_OBJECT

public:
    // With okEnabled false the part opens view-only: OK is disabled and the intro is read-only.
    TfrmBaseQuestionPart(TAuthoringContext& context, core::authoring::TPartEditorSetup setup, bool okEnabled,
                         QWidget* parent = nullptr);
    ~TfrmBaseQuestionPart() override;

    // Both accessors read the presenter, which the constructor creates, so they are valid for the
    // dialog's whole life.
    bool Saved() const { return m_editor->Saved(); }
    std::int64_t PartId() const { return m_editor->PartId(); }

    void ac_OKExecute();

private:
    QLineEdit* m_txtTitle = nullptr;
    THTMLEdit* m_txtIntro = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;

    ui::TAdminPromptAdapter m_prompt;
    core::authoring::TPartEditorSetup m_setup;
    std::unique_ptr<core::authoring::TPartEditor> m_editor;
    TMediaInserter m_media;
};

}  // namespace authoring

#include "ui/QtSheetEditor.h"

#include "ui/FrmSheetEditor.h"

namespace ui {

std::optional<core::Sheet> TQtSheetEditor::Edit(const SheetEditorRequest& request) {
    TfrmSheetEditor editor(request, m_files, m_messages, m_modal, m_parent);
    if (m_modal.Run(editor) != QDialog::Accepted) {
        return std::nullopt;
    }
    return editor.Sheet();
}

}  // namespace ui

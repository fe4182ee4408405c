/*
 * Runs the sheet editor window modally through the injected runner and returns its sheet only when
 * the window was accepted.
 */
#include "ui/QtSheetEditor.h"

#include <QWidget>

#include "ui/FrmSheetEditor.h"

namespace ui {

// Uses geometry(), the area inside the window frame.
SheetEditorPlacement PlacementOver(const QWidget& window) {
    const QRect frame = window.geometry();
    return {frame.left(), frame.top(), frame.width(), frame.height()};
}

std::optional<core::Sheet> TQtSheetEditor::Edit(const SheetEditorRequest& request) {
    TfrmSheetEditor editor(request, m_files, m_messages, m_modal, m_parent);
    if (m_modal.Run(editor) != QDialog::Accepted) {
        return std::nullopt;
    }
    return editor.Sheet();
}

}  // namespace ui

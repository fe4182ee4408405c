#pragma once
// The sheet editor service on Qt: opens TfrmSheetEditor through the modal runner.

#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/ModalRunner.h"
#include "ui/SheetEditor.h"

class QWidget;

namespace ui {

// The editor over the given window: its left, top, width and height.
SheetEditorPlacement PlacementOver(const QWidget& window);

class TQtSheetEditor : public ISheetEditor {
public:
    TQtSheetEditor(IFileDialogs& files, IMessageBox& messages, IModalRunner& modal, QWidget* parent = nullptr)
        : m_files(files), m_messages(messages), m_modal(modal), m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    std::optional<core::Sheet> Edit(const SheetEditorRequest& request) override;

private:
    IFileDialogs& m_files;
    IMessageBox& m_messages;
    IModalRunner& m_modal;
    QWidget* m_parent;
};

}  // namespace ui

/*
 * Declares the Qt file dialogs; they open over the parent widget, which SetParent can change after
 * construction.
 */
#pragma once
// The file dialogs on Qt.

#include "ui/FileDialogs.h"

class QWidget;

namespace ui {

class TQtFileDialogs : public IFileDialogs {
public:
    explicit TQtFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    std::optional<std::string> SaveFile(const FileDialogRequest& request) override;
    std::optional<std::string> OpenFile(const FileDialogRequest& request) override;

private:
    QWidget* m_parent;
};

}  // namespace ui

#pragma once
// The message box on Qt: Chinese button texts, the product name as title, centred over its parent.

#include <QString>

#include "ui/MessageBox.h"

class QWidget;

namespace ui {

class TQtMessageBox : public IMessageBox {
public:
    explicit TQtMessageBox(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    bool Show(MessageKind kind, const std::string& text, MessageButtons buttons) override;

private:
    QWidget* m_parent;
};

}  // namespace ui

/*
 * Declares the Qt input box; its dialog opens over the parent given at construction, or as a
 * top-level window when that is null.
 */
#pragma once
// The input box on Qt.

#include "ui/InputBox.h"

class QWidget;

namespace ui {

class TQtInputBox : public IInputBox {
public:
    explicit TQtInputBox(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<std::string> Ask(const std::string& caption, const std::string& prompt,
                                   const std::string& defaultText) override;

private:
    QWidget* m_parent;
};

}  // namespace ui

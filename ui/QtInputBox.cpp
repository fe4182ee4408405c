/*
 * Asks for one line of text in Qt's input dialog, prefilled with the default.
 */
#include "ui/QtInputBox.h"

#include <QInputDialog>

namespace ui {

std::optional<std::string> TQtInputBox::Ask(const std::string& caption, const std::string& prompt,
                                            const std::string& defaultText) {
    bool accepted = false;
    const QString text =
        QInputDialog::getText(m_parent, QString::fromStdString(caption), QString::fromStdString(prompt),
                              QLineEdit::Normal, QString::fromStdString(defaultText), &accepted);
    // The flag, not the text, tells OK from Cancel: an accepted empty entry returns an empty
    // string.
    if (!accepted) {
        return std::nullopt;
    }
    return text.toStdString();
}

}  // namespace ui

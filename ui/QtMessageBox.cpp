/*
 * Shows a message in a Qt box titled with the application's display name, with an icon by kind and
 * either one OK button or Yes/No buttons; only Yes/No can return false.
 */
#include "ui/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

// Information and any unmatched value fall through to the information icon.
QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Confirmation:
            return QMessageBox::Question;
        case MessageKind::Information:
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

bool TQtMessageBox::Show(MessageKind kind, const std::string& text, MessageButtons buttons) {
    QMessageBox box(IconOf(kind), QApplication::applicationDisplayName(), QString::fromStdString(text),
                    QMessageBox::NoButton, m_parent);
    if (buttons == MessageButtons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        // Deletions and clearing ask here: Enter must not say Yes by accident.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        // Any way of closing other than Yes, Escape included, counts as No.
        return box.clickedButton() == yes;
    }
    // With one button, Enter and Escape both close the box, and the answer is true.
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return true;
}

}  // namespace ui

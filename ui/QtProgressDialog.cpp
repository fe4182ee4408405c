/*
 * Keeps range, position and visibility in fields and builds the Qt dialog only on first use,
 * copying those values into it, so settings made before it exists are kept. Show centres it over
 * the parent's top-level window and runs events so it appears at once; Hide only hides it and
 * leaves the dialog for reuse.
 */
#include "ui/QtProgressDialog.h"

#include <QApplication>
#include <QProgressDialog>

namespace ui {

TQtProgressDialog::~TQtProgressDialog() {
    delete m_dialog;
}

// Built with the parent current at that moment; later calls reuse it until Qt deletes it, after
// which a new one is built.
QProgressDialog& TQtProgressDialog::Dialog() {
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setWindowTitle(QApplication::applicationDisplayName());
        m_dialog->setCancelButton(nullptr);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        // The dialog stays until Hide, even when the position reaches the maximum.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumWidth(360);
        m_dialog->setRange(m_minimum, m_maximum);
        m_dialog->setValue(m_position);
        m_dialog->hide();
    }
    return *m_dialog;
}

void TQtProgressDialog::SetRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    Dialog().setRange(minimum, maximum);
}

void TQtProgressDialog::SetPosition(int position) {
    m_position = position;
    Dialog().setValue(position);
}

void TQtProgressDialog::SetText(const std::string& text) {
    Dialog().setLabelText(QString::fromStdString(text));
}

void TQtProgressDialog::Show() {
    m_visible = true;
    QProgressDialog& dialog = Dialog();
    if (m_parent) {
        const QRect area = m_parent->window()->frameGeometry();
        dialog.adjustSize();
        // The frame's centre minus the dialog's own centre is the top-left that centres it over
        // the window.
        dialog.move(area.center() - dialog.rect().center());
    }
    dialog.show();
    ProcessEvents();
}

void TQtProgressDialog::Hide() {
    m_visible = false;
    if (m_dialog) {
        m_dialog->hide();
    }
}

void TQtProgressDialog::ProcessEvents() {
    QApplication::processEvents();
}

}  // namespace ui

/*
 * Declares the Qt progress dialog, which mirrors range, position and visibility in plain fields so
 * the getters answer without the widget, which is built lazily.
 */
#pragma once
// The progress dialog on Qt: modal over the main window, no cancel button, shown at once.

#include <QPointer>

#include "ui/ProgressDialog.h"

class QProgressDialog;
class QWidget;

namespace ui {

class TQtProgressDialog : public IProgressDialog {
public:
    explicit TQtProgressDialog(QWidget* parent = nullptr) : m_parent(parent) {}
    ~TQtProgressDialog() override;
    void SetParent(QWidget* parent) { m_parent = parent; }

    void SetRange(int minimum, int maximum) override;
    int Minimum() const override { return m_minimum; }
    int Maximum() const override { return m_maximum; }
    void SetPosition(int position) override;
    int Position() const override { return m_position; }
    void SetText(const std::string& text) override;
    void Show() override;
    void Hide() override;
    bool Visible() const override { return m_visible; }
    void ProcessEvents() override;

private:
    QProgressDialog& Dialog();

    // Becomes the dialog's Qt parent when it is built; a later SetParent changes only where Show
    // centres an existing dialog.
    QWidget* m_parent;
    // Turns null when Qt deletes the dialog, so Dialog() knows to build a new one.
    QPointer<QProgressDialog> m_dialog;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    bool m_visible = false;
};

}  // namespace ui

#pragma once
// Runs a window modally. Windows open their children through it, so a test can answer a child
// window instead of blocking in its event loop.

class QDialog;

namespace ui {

class IModalRunner {
public:
    virtual ~IModalRunner() = default;
    // The dialog's result code (QDialog::Accepted or QDialog::Rejected).
    virtual int Run(QDialog& dialog) = 0;
};

}  // namespace ui

/*
 * Runs a dialog modally and returns the result code of QDialog::exec.
 */
#include "ui/QtModalRunner.h"

#include <QDialog>

namespace ui {

int TQtModalRunner::Run(QDialog& dialog) {
    return dialog.exec();
}

}  // namespace ui

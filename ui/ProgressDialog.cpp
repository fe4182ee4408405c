/*
 * Moves the shared dialog's position by one step, then runs pending events so the dialog repaints.
 */
#include "ui/ProgressDialog.h"

namespace ui {

void StepProgress(IProgressDialog& progress) {
    progress.SetPosition(progress.Position() + 1);
    progress.ProcessEvents();
}

void CycleProgress(IProgressDialog& progress) {
    // With range 0–3, positions run 0, 1, 2, 3, 0.
    if (progress.Position() >= progress.Maximum()) {
        progress.SetPosition(progress.Minimum());
    } else {
        progress.SetPosition(progress.Position() + 1);
    }
    progress.ProcessEvents();
}

}  // namespace ui

#pragma once
// Runs a window in its own event loop.

#include "ui/ModalRunner.h"

namespace ui {

class TQtModalRunner : public IModalRunner {
public:
    int Run(QDialog& dialog) override;
};

}  // namespace ui

#pragma once
// The shared services handed to every window.

#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/ModalRunner.h"
#include "ui/ProgressDialog.h"
#include "ui/SheetEditor.h"

namespace ui {

struct TUiServices {
    IMessageBox& messages;
    IProgressDialog& progress;
    IFileDialogs& files;
    IModalRunner& modal;
    ISheetEditor& sheets;
};

}  // namespace ui

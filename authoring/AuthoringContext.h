#pragma once
// What the authoring windows are built with: the program folder, the log, the database, the shared
// services and the two dialogs of the HTML text editor.

#include "core/DatabaseHost.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "ui/ColorDialog.h"
#include "ui/InputBox.h"
#include "ui/UiServices.h"

namespace authoring {

struct TAuthoringContext {
    core::ProgramPaths paths;
    core::TLogFile& log;
    core::TDatabaseHost& database;
    ui::TUiServices services;
    ui::IColorDialog& colors;
    ui::IInputBox& input;
};

}  // namespace authoring

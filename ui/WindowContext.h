#pragma once
// What every administration window is built with. Filled with designated initialisers:
//   ui::TWindowContext{.paths = ..., .databaseKey = ..., .log = ..., .database = ..., .state = ...,
//                      .services = ..., .editors = ...}

#include <string>

#include "core/Clock.h"
#include "core/DatabaseHost.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "ui/Editors.h"
#include "ui/ProgramState.h"
#include "ui/UiServices.h"

namespace ui {

struct TWindowContext {
    core::ProgramPaths paths;
    std::string databaseKey;
    core::TLogFile& log;
    // The one database object; closed while maintenance replaces the file.
    core::TDatabaseHost& database;
    TProgramState& state;
    TUiServices services;
    TEditors editors;
    core::Clock clock = core::SystemNow;
};

}  // namespace ui

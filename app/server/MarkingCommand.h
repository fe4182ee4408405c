#pragma once
// questionnaire-server --import-marks: the marks of a topic's essays typed into the sheet of
// `--report marking`, stored beside a running service.

#include <iosfwd>
#include <string>

#include "app/server/ServerOptions.h"
#include "core/ProgramPaths.h"

namespace app {

// Stores the marks of a filled-in marking sheet, all or none. 0 stored (the count on `out`);
// 1 a faulty sheet (every faulty cell on `out`, nothing stored); 2 bad input (no such file, no
// database) with one line on `err`.
int RunImportMarks(const ServerOptions& options, const core::ProgramPaths& paths, const std::string& key,
                   std::ostream& out, std::ostream& err);

}  // namespace app

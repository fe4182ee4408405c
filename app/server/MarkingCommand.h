#pragma once
// questionnaire-server --report marking and --import-marks: the essays of a topic marked by hand in
// a spreadsheet, beside a running service.

#include <iosfwd>
#include <string>

#include "app/server/ServerOptions.h"
#include "core/ProgramPaths.h"

namespace app {

// Writes the marking sheet of --topic to --output (.xlsx or .csv). 0 done; 2 bad input (no such
// topic, a topic not marked by hand, a file that cannot be written) with one line on `err`.
int RunMarkingReport(const ServerOptions& options, const core::ProgramPaths& paths, const std::string& key,
                     std::ostream& out, std::ostream& err);

// Stores the marks of a filled-in marking sheet, all or none. 0 stored (the count on `out`);
// 1 a faulty sheet (every faulty cell on `out`, nothing stored); 2 bad input (no such file, no
// database) with one line on `err`.
int RunImportMarks(const ServerOptions& options, const core::ProgramPaths& paths, const std::string& key,
                   std::ostream& out, std::ostream& err);

}  // namespace app

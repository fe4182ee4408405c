#pragma once
// --export-questionnaire and --import-questionnaire: questionnaire files from the command line.

#include <string>

#include "app/server/ServerOptions.h"

namespace app {

// The export or the import the options ask for. Exit status: 0 done, 1 refused file content or a
// failure, 2 bad input (unknown id, unreadable file).
int RunQuestionnaireFileCommand(const ServerOptions& options, const std::string& key);

}  // namespace app

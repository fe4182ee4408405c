#pragma once
// The sheet file a one-shot command is given (--import-users, --import-marks).

#include <iosfwd>
#include <optional>
#include <string>

#include "core/sheet/Sheet.h"

namespace app {

// The sheet of `file`, or nothing with one line on `err` and the command's exit status in `status`:
// BadInput when there is no such file, Refused when it is not a readable sheet (CommandExitCode.h).
std::optional<core::Sheet> ReadSheetArgument(const std::string& file, std::ostream& err, int& status);

}  // namespace app

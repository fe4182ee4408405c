/*
 * Reads the sheet named on a one-shot command line and turns a missing file or an unreadable
 * workbook into one error line and an exit status.
 */
#include "app/server/SheetArgument.h"

#include <filesystem>
#include <ostream>

#include "app/server/CommandExitCode.h"
#include "core/sheet/WorkbookFile.h"

namespace app {

std::optional<core::Sheet> ReadSheetArgument(const std::string& file, std::ostream& err, int& status) {
    if (!std::filesystem::is_regular_file(file)) {
        err << "questionnaire-server: no such file \"" << file << "\"" << std::endl;
        status = command_exit::BadInput;
        return std::nullopt;
    }
    // Only core::SheetError is caught here; any other exception reaches the caller.
    try {
        return core::ReadWorkbook(file);
    } catch (const core::SheetError& error) {
        err << "questionnaire-server: " << error.what() << std::endl;
        status = command_exit::Refused;
        return std::nullopt;
    }
}

}  // namespace app

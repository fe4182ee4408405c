#include "app/server/SheetArgument.h"

#include <filesystem>
#include <ostream>

#include "core/sheet/WorkbookFile.h"

namespace app {

std::optional<core::Sheet> ReadSheetArgument(const std::string& file, std::ostream& err, int& status) {
    if (!std::filesystem::is_regular_file(file)) {
        err << "questionnaire-server: no such file \"" << file << "\"" << std::endl;
        status = 2;
        return std::nullopt;
    }
    try {
        return core::ReadWorkbook(file);
    } catch (const core::SheetError& error) {
        err << "questionnaire-server: " << error.what() << std::endl;
        status = 1;
        return std::nullopt;
    }
}

}  // namespace app

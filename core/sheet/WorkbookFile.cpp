#include "core/sheet/WorkbookFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/PrivateFile.h"
#include "core/TextHelpers.h"
#include "core/sheet/CsvFile.h"
#include "core/sheet/XlsFile.h"
#include "core/sheet/XlsxFile.h"

namespace core {

namespace {

std::string Ending(const std::string& path) {
    return LowerAscii(std::filesystem::path(path).extension().string());
}

}  // namespace

Sheet ReadWorkbook(const std::string& path) {
    const std::string ending = Ending(path);
    if (!std::filesystem::is_regular_file(path)) {
        throw SheetError("\"" + path + "\" does not exist or is not a file");
    }
    if (ending == ".xlsx") {
        return ReadXlsx(path);
    }
    if (ending == ".xls") {
        return ReadXls(path);
    }
    if (ending == ".csv") {
        return ReadCsv(path);
    }
    throw SheetError("\"" + path + "\" is not a workbook (.xlsx, .xls or .csv)");
}

void WriteWorkbook(const Sheet& sheet, const std::string& path, const SheetFormat& format) {
    const std::string ending = Ending(path);
    if (ending == ".xlsx") {
        try {
            WritePrivateFileVia(path, [&](const std::string& inside) { WriteXlsx(sheet, inside, format); });
        } catch (const PrivateFileError& error) {
            throw SheetError(error.what());
        }
    } else if (ending == ".csv") {
        WriteCsv(sheet, path);
    } else {
        throw SheetError("\"" + path + "\" must end in .xlsx or .csv");
    }
}

bool IsWritableWorkbookName(const std::string& path) {
    const std::string ending = Ending(path);
    return ending == ".xlsx" || ending == ".csv";
}

}  // namespace core

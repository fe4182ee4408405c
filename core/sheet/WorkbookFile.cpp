/*
 * Chooses the reader or writer from a path's lowercased ending. Errors from private-file writing
 * are rethrown as SheetError, so callers catch a single type.
 */
#include "core/sheet/WorkbookFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/AsciiText.h"
#include "core/PrivateFile.h"
#include "core/sheet/CsvFile.h"
#include "core/sheet/XlsFile.h"
#include "core/sheet/XlsxFile.h"

namespace core {

namespace {

std::string Ending(const std::string& path) {
    // extension() keeps the dot and only the last ending: "Marks.tar.XLSX" gives ".xlsx".
    return LowerAscii(std::filesystem::path(path).extension().string());
}

}  // namespace

Sheet ReadWorkbook(const std::string& path) {
    const std::string ending = Ending(path);
    std::error_code error;
    // Existence is checked before the ending, so a missing "a.txt" reports that it is missing
    // rather than that its ending is wrong.
    if (!std::filesystem::is_regular_file(path, error)) {
        throw SheetError("“" + path + "”不存在或不是文件");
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
    throw SheetError("“" + path + "”不是工作簿文件（.xlsx、.xls 或 .csv）");
}

void WriteWorkbook(const Sheet& sheet, const std::string& path, const SheetFormat& format) {
    const std::string ending = Ending(path);
    if (ending == ".xlsx") {
        try {
            // WriteXlsx writes to the path that WritePrivateFileVia gives it, not to the target
            // path itself.
            WritePrivateFileVia(path, [&](const std::string& inside) { WriteXlsx(sheet, inside, format); });
        } catch (const PrivateFileError& error) {
            throw SheetError(error.what());
        }
    } else if (ending == ".csv") {
        // WriteCsv turns its own private-file errors into SheetError.
        WriteCsv(sheet, path);
    } else {
        throw SheetError("“" + path + "”的扩展名必须是 .xlsx 或 .csv");
    }
}

bool IsWritableWorkbookName(const std::string& path) {
    const std::string ending = Ending(path);
    return ending == ".xlsx" || ending == ".csv";
}

}  // namespace core

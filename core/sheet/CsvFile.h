#pragma once
// Comma-separated text both ways, as spreadsheet programs write and read it.

#include <string>
#include <string_view>

#include "core/sheet/Sheet.h"

namespace core {

// UTF-8 with a byte-order mark (so spreadsheet programs read the Chinese right), CR LF line ends,
// cells quoted when they hold a comma, a quote or a line break. Throws SheetError.
void WriteCsv(const Sheet& sheet, const std::string& path);
std::string CsvText(const Sheet& sheet);

// UTF-8 with or without a byte-order mark, or GBK (what Chinese spreadsheet programs save). Quoted
// cells may hold commas, doubled quotes and line breaks. Throws SheetError.
Sheet ReadCsv(const std::string& path);
Sheet ParseCsv(std::string_view bytes);

}  // namespace core

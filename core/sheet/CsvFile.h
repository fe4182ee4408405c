#pragma once
// Comma-separated text both ways, as spreadsheet programs write and read it.

#include <string>
#include <string_view>

#include "core/sheet/Sheet.h"

namespace core {

// UTF-8 with a byte-order mark (so spreadsheet programs read the Chinese right), CR LF line ends,
// every cell as CsvCell writes it. Throws SheetError.
void WriteCsv(const Sheet& sheet, const std::string& path);
std::string CsvText(const Sheet& sheet);

// One cell as every CSV file of the programs holds it: a text that a spreadsheet program would run
// as a formula (it begins with =, +, -, @, a tab or a carriage return, and is not a plain number
// such as -3 or +1.5e3) gets a leading apostrophe, so it is shown as text; the cell is quoted when
// it holds a comma, a quote or a line break. Reading drops that apostrophe again.
std::string CsvCell(const std::string& text);

// UTF-8 with or without a byte-order mark, or GBK (what Chinese spreadsheet programs save). Quoted
// cells may hold commas, doubled quotes and line breaks; the apostrophe CsvCell adds before a
// formula-like text is dropped. Throws SheetError.
Sheet ReadCsv(const std::string& path);
Sheet ParseCsv(std::string_view bytes);

}  // namespace core

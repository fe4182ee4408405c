#pragma once
// Office Open XML workbooks (.xlsx): written with libxlsxwriter, read with libzip and expat.

#include <string>

#include "core/sheet/Sheet.h"
#include "core/sheet/SheetFormat.h"

namespace core {

// Every cell is written as text with the format's number format. Throws SheetError.
void WriteXlsx(const Sheet& sheet, const std::string& path, const SheetFormat& format = {});

// The first worksheet, every cell as text: shared and inline strings as they are, a number in
// plain decimal form, a date cell (by its number format) as yyyy-mm-dd. Trailing empty rows and
// columns are removed. Throws SheetError.
Sheet ReadXlsx(const std::string& path);

}  // namespace core

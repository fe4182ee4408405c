#pragma once
// Office Open XML workbooks (.xlsx): written with libxlsxwriter, read with libzip and expat.

#include <optional>
#include <string>
#include <string_view>

#include "core/sheet/Sheet.h"
#include "core/sheet/SheetFormat.h"

namespace core {

// With a number format in the format, every cell is written as text in it ("@" keeps numbers,
// dates and phone numbers as the text they are). Without one, a cell holding a plain decimal that
// reads back as the same text and shows in full (12, -3.5, 13800138000; not 007, 1.50 or
// 123456789012) is written as a number cell, so it can be summed, and every other cell as text.
// Throws SheetError.
void WriteXlsx(const Sheet& sheet, const std::string& path, const SheetFormat& format = {});

// The number a text is written as when numbers are not kept as text; nothing for other texts.
std::optional<double> NumberCellValue(const std::string& text);

// The first worksheet, every cell as text: shared and inline strings as they are, a number in
// plain decimal form, a date cell (by its number format) as yyyy-mm-dd. Trailing empty rows and
// columns are removed. Throws SheetError (in Chinese: the messages reach the windows).
// The file is read only up to SheetLimits::MaxFileBytes and its parts are inflated as they are
// parsed, with caps on the inflated size of a part, of all parts and on the ratio of inflated to
// packed bytes (a zip bomb), and the cells are kept within SheetLimits.
Sheet ReadXlsx(const std::string& path);
// The same from the bytes of a file; name names it in messages.
Sheet ParseXlsx(std::string_view bytes, const std::string& name);

// The text of one part of a workbook file ("xl/workbook.xml"), within the same caps; nothing when
// the package has no such part. For checks of what a file holds beyond its cells.
std::optional<std::string> ReadXlsxPart(const std::string& path, const std::string& part);

}  // namespace core

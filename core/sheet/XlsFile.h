#pragma once
// Excel 97-2003 workbooks (.xls), read with libfreexl.

#include <string>

#include "core/sheet/Sheet.h"

namespace core {

// The first worksheet, every cell as text (numbers in plain decimal form, dates as yyyy-mm-dd),
// trailing empty rows and columns removed, within SheetLimits. The library reads in a child process
// (it crashes on some damaged files), limited in time and memory. Throws SheetError.
Sheet ReadXls(const std::string& path);

}  // namespace core

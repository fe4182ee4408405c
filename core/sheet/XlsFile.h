#pragma once
// Excel 97-2003 workbooks (.xls), read with libfreexl in the sandboxed reader executable
// (core/sheet/xlsreader).

#include <string>

#include "core/sheet/Sheet.h"

namespace core {

// The first worksheet, every cell as text (numbers in plain decimal form, dates as yyyy-mm-dd),
// trailing empty rows and columns removed, within SheetLimits. The library reads in the reader
// executable, confined and limited in time and memory; a file it crashes on is refused. Throws
// SheetError.
Sheet ReadXls(const std::string& path);
// The same with the reader executable named (tests start stand-ins).
Sheet ReadXls(const std::string& path, const std::string& readerPath);

// The reader executable: beside the running program when it is there (a program folder), else
// where the build installs it.
std::string XlsReaderPath();

}  // namespace core

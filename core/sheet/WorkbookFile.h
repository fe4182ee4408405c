#pragma once
// Reading and writing a sheet in the format its file name's ending names.

#include <string>

#include "core/sheet/Sheet.h"
#include "core/sheet/SheetFormat.h"

namespace core {

// ".xlsx", ".xls" and ".csv" read; ".xlsx" and ".csv" written (case-insensitive endings). Any
// other ending, or a file that cannot be read or written, throws SheetError with a Chinese message
// (it reaches the windows). Reading keeps within SheetLimits (core/sheet/SheetCells.h), whatever a
// file claims.
Sheet ReadWorkbook(const std::string& path);
void WriteWorkbook(const Sheet& sheet, const std::string& path, const SheetFormat& format = {});

// True for the endings WriteWorkbook knows.
bool IsWritableWorkbookName(const std::string& path);

}  // namespace core

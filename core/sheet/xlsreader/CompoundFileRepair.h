#pragma once
// A repair of small workbooks from other writers, so that libfreexl reads them.

#include <optional>
#include <string>

namespace core::xlsreader {

// libfreexl finds a workbook's root storage only by the name "Root Entry", and reads a workbook
// stream small enough to live in the "mini stream" from the mini stream's first byte, whatever the
// stream's own start and chain say. SheetJS names the root "R" and puts a stream of its own first.
// For such a file: the same bytes with the root renamed and the workbook's bytes copied to the mini
// stream's start (the other small streams, which the library does not read, are overwritten).
// Nothing when the file needs no repair or is not laid out as a compound file should be.
std::optional<std::string> RepairSmallWorkbook(std::string file);

}  // namespace core::xlsreader

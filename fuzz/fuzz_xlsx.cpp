// Fuzzes the .xlsx reader of core/sheet. The first byte chooses how the rest is used:
// - even: the bytes of a whole file (the zip container, libzip and the caps on inflating);
// - odd: the worksheet, shared strings and styles parts, separated by NUL bytes, packed into a
//   workbook here (the XML readers, cell references and the sheet limits).
//
// Invariants:
// - ParseXlsx gives a sheet or throws SheetError, nothing else, within the memory limits of the run.
// - The sheet has the shape of every read sheet (fuzz/SheetShape.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/sheet/XlsxFile.h"
#include "fuzz/SheetShape.h"
#include "tests/support/ZipBytes.h"

namespace {

std::string Packed(std::string_view parts) {
    std::string pieces[3];
    for (std::string& piece : pieces) {
        const std::size_t end = parts.find('\0');
        piece = std::string(parts.substr(0, end));
        parts = end == std::string_view::npos ? std::string_view() : parts.substr(end + 1);
    }
    return testsupport::ZipBytes(testsupport::WorkbookEntries(
        pieces[0], {{"xl/sharedStrings.xml", pieces[1], false}, {"xl/styles.xml", pieces[2], false}}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty()) {
        return 0;
    }
    const std::string bytes = (input[0] & 1) != 0 ? Packed(input.substr(1)) : std::string(input.substr(1));
    try {
        fuzz::CheckSheetShape(core::ParseXlsx(bytes, "fuzz.xlsx"), input);
    } catch (const core::SheetError&) {
    }
    return 0;
}

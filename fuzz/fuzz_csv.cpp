// Fuzzes the CSV reader of core/sheet.
//
// Invariants:
// - ParseCsv gives a sheet or throws SheetError, nothing else, within the memory limits of the run.
// - The sheet has the shape of every read sheet (fuzz/SheetShape.h).
// - Written as CSV and read again, the sheet is the same.

#include <cstdint>
#include <string_view>

#include "core/sheet/CsvFile.h"
#include "fuzz/SheetShape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    core::Sheet sheet;
    try {
        sheet = core::ParseCsv(input);
    } catch (const core::SheetError&) {
        return 0;
    }
    fuzz::CheckSheetShape(sheet, input);
    try {
        CHECK(core::ParseCsv(core::CsvText(sheet)) == sheet, input);
    } catch (const core::SheetError&) {
        fuzz::Fail("a written sheet cannot be read again", input);
    }
    return 0;
}

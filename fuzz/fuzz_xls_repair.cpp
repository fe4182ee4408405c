// Fuzzes the repair of small workbooks (core/sheet/xlsreader/CompoundFileRepair), which the
// sandboxed .xls reader runs on every input before the library sees it.
//
// Invariants:
// - RepairSmallWorkbook gives a repaired copy or nothing, within the memory limits of the run.
// - A repaired copy has the size of the input (the repair moves bytes, it never adds any), and so
//   has a repair of that copy (a hostile file's chains may overlap, so a second repair may still
//   find something to move).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/sheet/xlsreader/CompoundFileRepair.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto repaired = core::xlsreader::RepairSmallWorkbook(std::string(input));
    if (repaired) {
        CHECK(repaired->size() == input.size(), input);
        const auto again = core::xlsreader::RepairSmallWorkbook(*repaired);
        CHECK(!again || again->size() == input.size(), input);
    }
    return 0;
}

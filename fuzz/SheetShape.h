#pragma once
// The shape every read sheet has, whatever the file: within the reading limits, every row as wide
// as the widest, no trailing blank row or column.

#include <string_view>

#include "core/AsciiText.h"
#include "core/sheet/SheetCells.h"
#include "fuzz/FuzzCheck.h"

namespace fuzz {

inline void CheckSheetShape(const core::Sheet& sheet, std::string_view input) {
    const std::size_t width = sheet.ColumnCount();
    CHECK(sheet.RowCount() <= core::SheetLimits::MaxRows, input);
    CHECK(width <= core::SheetLimits::MaxColumns, input);
    CHECK(sheet.RowCount() * width <= core::SheetLimits::MaxCells, input);
    bool lastColumnUsed = width == 0;
    for (const core::Sheet::Row& row : sheet.Rows()) {
        CHECK(row.size() == width, input);
        lastColumnUsed = lastColumnUsed || !core::Trim(row.back()).empty();
    }
    CHECK(lastColumnUsed, input);
    if (sheet.RowCount() > 0) {
        bool lastRowUsed = false;
        for (const std::string& cell : sheet.Rows().back()) {
            lastRowUsed = lastRowUsed || !core::Trim(cell).empty();
        }
        CHECK(lastRowUsed, input);
    }
}

}  // namespace fuzz

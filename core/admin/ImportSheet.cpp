/*
 * Names sheet cells the way a spreadsheet does and reads cells from rows of uneven length.
 */
#include "core/admin/ImportSheet.h"

#include <algorithm>

namespace core::admin {

std::string ColumnLetters(int column) {
    std::string letters;
    // Bijective base 26 on column + 1. For column 27, rest is 28, giving 'B' as the last letter;
    // rest then becomes 1, giving 'A' before it, so the result is "AB".
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
    }
    return letters;
}

std::string CellReference(TCellPosition cell) {
    return ColumnLetters(cell.column) + std::to_string(cell.row + 1);
}

int SheetColumnCount(const TImportSheet& sheet) {
    size_t widest = 0;
    for (const auto& row : sheet) {
        widest = std::max(widest, row.size());
    }
    return static_cast<int>(widest);
}

const std::string& SheetCell(const TImportSheet& sheet, int row, int column) {
    static const std::string empty;
    // at() throws std::out_of_range for a row past the end; only a short row yields the shared
    // empty string.
    const auto& cells = sheet.at(row);
    return column < static_cast<int>(cells.size()) ? cells[column] : empty;
}

}  // namespace core::admin

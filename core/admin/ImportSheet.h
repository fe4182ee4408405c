#pragma once
// A sheet of text cells as the user import reads it: row 0 is the header row, rows 1 to n - 1
// are users. Rows may be shorter than others; a missing cell reads as empty.

#include <string>
#include <vector>

namespace core::admin {

using TImportSheet = std::vector<std::vector<std::string>>;

// A cell by 0-based column and sheet row, as a spreadsheet names it: column 0 of row 1 is "A2".
struct TCellPosition {
    int column = 0;
    int row = 0;
    friend bool operator==(const TCellPosition&, const TCellPosition&) = default;
};

// "A".."Z", "AA".. for 0, 1, ...
std::string ColumnLetters(int column);
// Letters and the row number r + 1.
std::string CellReference(TCellPosition cell);

// The number of columns of the widest row.
int SheetColumnCount(const TImportSheet& sheet);
// The cell text, empty when the row is shorter.
const std::string& SheetCell(const TImportSheet& sheet, int row, int column);

}  // namespace core::admin

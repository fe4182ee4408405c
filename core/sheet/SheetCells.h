#pragma once
// The cells a workbook reader finds, kept sparse until the sheet is complete: a far cell or a wide
// empty row costs nothing until it is known to hold text, and the limits below are checked before
// anything is allocated for them.

#include <cstddef>
#include <string>
#include <vector>

#include "core/sheet/Sheet.h"

namespace core {

// What a read sheet may hold. A user sheet needs 14 columns; reports need fewer than 20.
struct SheetLimits {
    static constexpr std::size_t MaxRows = 1048576;
    static constexpr std::size_t MaxColumns = 1024;
    // Rows x columns of the sheet once its empty edges are gone, and cells holding text.
    static constexpr std::size_t MaxCells = 2000000;
    // The text of all cells together.
    static constexpr std::size_t MaxTextBytes = 64u << 20;
    // The size of a workbook file that is read at all.
    static constexpr std::size_t MaxFileBytes = 64u << 20;
};

class SheetCells {
public:
    // Keeps a cell's text; an empty text is no cell. Throws SheetError past a limit, naming the cell.
    void Set(std::size_t row, std::size_t column, std::string text);

    // The sheet without its trailing blank rows and columns, every row as wide as the widest.
    // Throws SheetError when that area is larger than the limit.
    Sheet Build();

private:
    struct Cell {
        std::size_t row;
        std::size_t column;
        std::string text;
    };
    std::vector<Cell> m_cells;
    std::size_t m_textBytes = 0;
};

// The bytes of a workbook file; throws SheetError for a missing file, one that is not a regular
// file or one larger than SheetLimits::MaxFileBytes (checked before it is read).
std::string ReadWorkbookBytes(const std::string& path);

// "第 3 行、第 5 列（E3）": a cell's place for a message, safe for any row and column numbers.
std::string CellPlace(std::size_t row, std::size_t column);

}  // namespace core

/*
 * Reads a workbook file's bytes and gathers a reader's cells sparsely, keeping within SheetLimits
 * at each step. Set checks the column, row, cell-count and total-text limits before it keeps a
 * cell. Build then sizes a grid from the non-blank cells only, places the cells in row and column
 * order, and empties its state, so the same SheetCells can gather another sheet. Messages are in
 * Chinese and name the file or the cell.
 */
#include "core/sheet/SheetCells.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/AsciiText.h"

namespace core {

namespace {

std::string Megabytes(std::size_t bytes) {
    // Shifting by 20 rounds down to whole mebibytes: 64u << 20 gives "64 MB".
    return std::to_string(bytes >> 20) + " MB";
}

}  // namespace

std::string ReadWorkbookBytes(const std::string& path) {
    std::error_code error;
    // The error_code form makes a missing or unreadable path give false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        throw SheetError("“" + path + "”不存在或不是文件");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw SheetError("无法打开“" + path + "”");
    }
    // Read in pieces, not by the size on disk: that may change between a check and the read.
    std::string bytes;
    std::vector<char> piece(1 << 20);
    while (file) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // gcount gives the bytes of a short last piece; the loop ends once a read reaches the end
        // of the file.
        bytes.append(piece.data(), static_cast<std::size_t>(file.gcount()));
        // The size is checked after each piece, so at most one piece past the limit is held.
        if (bytes.size() > SheetLimits::MaxFileBytes) {
            throw SheetError("工作簿文件“" + path + "”超过 " + Megabytes(SheetLimits::MaxFileBytes) +
                             "，不予读取");
        }
    }
    if (file.bad()) {
        throw SheetError("无法读取“" + path + "”");
    }
    return bytes;
}

std::string CellPlace(std::size_t row, std::size_t column) {
    std::string place = "第 " + std::to_string(row + 1) + " 行、第 " + std::to_string(column + 1) + " 列";
    // The letter name is added only for columns below MaxColumns * 16 (16384).
    if (column < SheetLimits::MaxColumns * 16) {
        place += "（" + ColumnName(column) + std::to_string(row + 1) + "）";
    }
    return place;
}

void SheetCells::Set(std::size_t row, std::size_t column, std::string text) {
    if (text.empty()) {
        return;
    }
    if (column >= SheetLimits::MaxColumns) {
        throw SheetError("单元格" + CellPlace(row, column) + "超出可读取的范围：工作表最多读取 " +
                         std::to_string(SheetLimits::MaxColumns) + " 列（用户导入表格需要 14 列）");
    }
    if (row >= SheetLimits::MaxRows) {
        throw SheetError("单元格" + CellPlace(row, column) + "超出可读取的范围：工作表最多读取 " +
                         std::to_string(SheetLimits::MaxRows) + " 行");
    }
    // The count is checked before the push, so no more than MaxCells cells are ever kept.
    if (m_cells.size() >= SheetLimits::MaxCells) {
        throw SheetError("工作表的单元格超过 " + std::to_string(SheetLimits::MaxCells) + " 个，不予读取");
    }
    m_textBytes += text.size();
    if (m_textBytes > SheetLimits::MaxTextBytes) {
        throw SheetError("工作表的文字超过 " + Megabytes(SheetLimits::MaxTextBytes) + "，不予读取");
    }
    m_cells.push_back({row, column, std::move(text)});
}

Sheet SheetCells::Build() {
    std::size_t height = 0;
    std::size_t width = 0;
    for (const Cell& cell : m_cells) {
        // Cells that IsBlank holds blank do not widen the area, so trailing blank rows and columns
        // fall away.
        if (!IsBlank(cell.text)) {
            height = std::max(height, cell.row + 1);
            width = std::max(width, cell.column + 1);
        }
    }
    // Both are within the limits of Set, so the product cannot overflow.
    if (height * width > SheetLimits::MaxCells) {
        throw SheetError("工作表有 " + std::to_string(height) + " 行 × " + std::to_string(width) +
                         " 列，超过可读取的 " + std::to_string(SheetLimits::MaxCells) +
                         " 个单元格（行数 × 列数）");
    }
    // A later cell at the same place replaces an earlier one, as in a spreadsheet program.
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell& a, const Cell& b) {
        // Sorting is stable, so cells at the same place keep their arrival order and the last one
        // assigned below wins.
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::vector<Sheet::Row> rows(height, Sheet::Row(width));
    for (Cell& cell : m_cells) {
        // A cell outside the area can only be blank, so dropping it loses no text.
        if (cell.row < height && cell.column < width) {
            rows[cell.row][cell.column] = std::move(cell.text);
        }
    }
    // State is reset so the next Set starts a new sheet with fresh limits.
    m_cells.clear();
    m_textBytes = 0;
    return Sheet(std::move(rows));
}

}  // namespace core

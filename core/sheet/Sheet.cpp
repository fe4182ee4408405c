/*
 * Keeps a sheet's rows, which may be ragged. Reading outside the rows gives an empty text, and
 * writing outside them grows the sheet. Trimming drops blank edges and evens out the rows.
 * ColumnName turns a column index into letters.
 */
#include "core/sheet/Sheet.h"

#include <algorithm>

#include "core/AsciiText.h"

namespace core {

std::size_t Sheet::ColumnCount() const {
    std::size_t width = 0;
    for (const Row& row : m_rows) {
        width = std::max(width, row.size());
    }
    return width;
}

const std::string& Sheet::Cell(std::size_t row, std::size_t column) const {
    // The text is static so the returned reference stays valid after the call.
    static const std::string empty;
    if (row >= m_rows.size() || column >= m_rows[row].size()) {
        return empty;
    }
    return m_rows[row][column];
}

void Sheet::SetCell(std::size_t row, std::size_t column, std::string text) {
    if (row >= m_rows.size()) {
        m_rows.resize(row + 1);
    }
    Row& cells = m_rows[row];
    if (column >= cells.size()) {
        cells.resize(column + 1);
    }
    cells[column] = std::move(text);
}

void Sheet::TrimEmptyEdges() {
    while (!m_rows.empty() && std::all_of(m_rows.back().begin(), m_rows.back().end(), IsBlank)) {
        m_rows.pop_back();
    }
    std::size_t width = 0;
    for (const Row& row : m_rows) {
        // Each row is scanned from its end only down to the width found so far, so only cells that
        // could widen it are looked at.
        for (std::size_t column = row.size(); column > width; --column) {
            if (!IsBlank(row[column - 1])) {
                width = column;
                break;
            }
        }
    }
    for (Row& row : m_rows) {
        row.resize(width);
    }
}

std::string ColumnName(std::size_t column) {
    std::string name;
    // Bijective base 26: for column 27, rest 28 gives 'B', then rest 1 gives 'A', so the name is
    // "AB".
    for (std::size_t rest = column + 1; rest > 0; rest = (rest - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('A' + (rest - 1) % 26));
    }
    return name;
}

}  // namespace core

/*
 * Keeps a SELECT result as one flat, row-major vector of cells, with a column count and a cursor
 * row. Every field read goes through Cell, which checks the cursor and the column index and then
 * converts the cell by its kind. ReplaceRow lets the connection reuse one table for row-by-row
 * reading: it swaps in the next cells and puts the cursor back on row 0.
 */
#include "core/SqliteTable.h"

#include <cmath>
#include <cstdlib>

#include "core/AsciiText.h"
#include "core/NumberText.h"
#include "core/SqliteError.h"

namespace core {

TSqliteTable::TSqliteTable(std::vector<std::string> columnNames, std::vector<ValueKind> columnKinds,
                           std::vector<SqlCell> cells)
    : m_columnNames(std::move(columnNames)),
      m_columnKinds(std::move(columnKinds)),
      m_cells(std::move(cells)) {
    // Rows are cells divided by columns with integer division, so 6 cells over 3 columns give 2
    // rows. A table without columns has no rows, which also avoids a division by zero.
    m_rowCount = m_columnNames.empty() ? 0 : static_cast<int>(m_cells.size() / m_columnNames.size());
}

void TSqliteTable::ReplaceRow(std::vector<SqlCell> cells) {
    m_cells = std::move(cells);
    m_rowCount = m_columnNames.empty() ? 0 : static_cast<int>(m_cells.size() / m_columnNames.size());
    m_row = 0;
}

void TSqliteTable::Next() {
    if (!Eof()) {
        ++m_row;
    }
}

int TSqliteTable::FieldIndex(std::string_view name) const {
    if (m_rowCount == 0) {
        // This check runs before the names are compared, so even a column that exists throws on a
        // result without rows.
        throw SqliteError("Field " + std::string(name) + " Not found. Empty dataset");
    }
    for (int i = 0; i < ColumnCount(); ++i) {
        if (EqualsNoCase(m_columnNames[i], name)) {
            return i;
        }
    }
    throw SqliteError("Field not found in dataset: " + std::string(name));
}

const SqlCell& TSqliteTable::Cell(int column) const {
    if (Eof()) {
        throw SqliteError("Table is at End of File");
    }
    if (column < 0 || column >= ColumnCount()) {
        throw SqliteError("Field index out of range: " + std::to_string(column));
    }
    // Row-major index: row 2, column 1 of a 3-column table reads cell 2 * 3 + 1 = 7.
    return m_cells[static_cast<size_t>(m_row) * m_columnNames.size() + column];
}

bool TSqliteTable::FieldIsNull(int column) const {
    return Cell(column).kind == ValueKind::Null;
}

std::int64_t TSqliteTable::FieldAsInteger(int column) const {
    const SqlCell& cell = Cell(column);
    switch (cell.kind) {
        case ValueKind::Integer:
            return cell.integer;
        case ValueKind::Float:
            // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
            return static_cast<std::int64_t>(cell.real);
        case ValueKind::Null:
            return 0;
        case ValueKind::Text:
        case ValueKind::Blob:
            if (!IsNumber(cell.text)) {
                throw SqliteError("Not an integer field: " + m_columnNames[column]);
            }
            // Text is read as a double and then truncated, so "12.7" gives 12 and "1e3" gives
            // 1000.
            return static_cast<std::int64_t>(std::strtod(cell.text.c_str(), nullptr));
    }
    return 0;
}

double TSqliteTable::FieldAsDouble(int column) const {
    const SqlCell& cell = Cell(column);
    switch (cell.kind) {
        case ValueKind::Integer:
            return static_cast<double>(cell.integer);
        case ValueKind::Float:
            return cell.real;
        case ValueKind::Null:
            return 0;
        case ValueKind::Text:
        case ValueKind::Blob:
            if (!IsNumber(cell.text)) {
                throw SqliteError("Not a numeric field: " + m_columnNames[column]);
            }
            return std::strtod(cell.text.c_str(), nullptr);
    }
    return 0;
}

std::string TSqliteTable::FieldAsString(int column) const {
    const SqlCell& cell = Cell(column);
    switch (cell.kind) {
        case ValueKind::Integer:
            return std::to_string(cell.integer);
        case ValueKind::Float:
            return FormatNumber(cell.real);
        case ValueKind::Null:
            return {};
        case ValueKind::Text:
        case ValueKind::Blob:
            return cell.text;
    }
    return {};
}

}  // namespace core

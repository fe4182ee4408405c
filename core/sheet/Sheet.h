#pragma once
// A worksheet as the program sees it: rows of UTF-8 text cells. Reports, the sheet editor and the
// user import all pass sheets in this form; the readers and writers of workbook files fill it.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace core {

// A workbook file that cannot be read or written; the message names the file and the cause.
class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Sheet {
public:
    using Row = std::vector<std::string>;

    Sheet() = default;
    explicit Sheet(std::vector<Row> rows) : m_rows(std::move(rows)) {}

    std::size_t RowCount() const { return m_rows.size(); }
    // The width of the widest row.
    std::size_t ColumnCount() const;
    const std::vector<Row>& Rows() const { return m_rows; }

    // An empty text for a cell outside the rows.
    const std::string& Cell(std::size_t row, std::size_t column) const;
    // Grows the sheet as needed.
    void SetCell(std::size_t row, std::size_t column, std::string text);
    void AddRow(Row row) { m_rows.push_back(std::move(row)); }
    void Clear() { m_rows.clear(); }

    // Removes trailing rows whose cells are all blank, then trailing blank columns, and gives every
    // row the same width, so that two reads of the same data compare equal.
    void TrimEmptyEdges();

    bool operator==(const Sheet& other) const = default;

private:
    std::vector<Row> m_rows;
};

// "A" for column 0, "Z" for 25, "AA" for 26: the column names of spreadsheet programs.
std::string ColumnName(std::size_t column);

}  // namespace core

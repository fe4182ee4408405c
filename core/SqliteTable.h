#pragma once
// The complete result of one SELECT, held in memory, with a cursor over its rows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class ValueKind { Null, Integer, Float, Text, Blob };

struct SqlCell {
    ValueKind kind = ValueKind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;  // UTF-8 for text, raw bytes for blobs
};

class TSqliteTable {
public:
    TSqliteTable(std::vector<std::string> columnNames, std::vector<ValueKind> columnKinds,
                 std::vector<SqlCell> cells);

    int RowCount() const { return m_rowCount; }
    int ColumnCount() const { return static_cast<int>(m_columnNames.size()); }
    const std::string& ColumnName(int column) const { return m_columnNames.at(column); }
    ValueKind ColumnKind(int column) const { return m_columnKinds.at(column); }

    bool Eof() const { return m_row >= m_rowCount; }
    void MoveFirst() { m_row = 0; }
    void Next();
    int Row() const { return m_row; }

    // Column index by name, ignoring case. Throws "Field not found in dataset: " + name, or
    // "Field " + name + " Not found. Empty dataset" on a result without rows.
    int FieldIndex(std::string_view name) const;

    bool FieldIsNull(int column) const;
    std::int64_t FieldAsInteger(int column) const;
    double FieldAsDouble(int column) const;
    // Integer: decimal digits; floating: shortest decimal form; text: the text; NULL: empty.
    std::string FieldAsString(int column) const;

    bool FieldIsNull(std::string_view name) const { return FieldIsNull(FieldIndex(name)); }
    std::int64_t FieldAsInteger(std::string_view name) const { return FieldAsInteger(FieldIndex(name)); }
    double FieldAsDouble(std::string_view name) const { return FieldAsDouble(FieldIndex(name)); }
    std::string FieldAsString(std::string_view name) const { return FieldAsString(FieldIndex(name)); }

private:
    friend class TSqliteConnection;
    // Holds the next row of a result read row by row in place of the current one.
    void ReplaceRow(std::vector<SqlCell> cells);

    const SqlCell& Cell(int column) const;

    std::vector<std::string> m_columnNames;
    std::vector<ValueKind> m_columnKinds;
    std::vector<SqlCell> m_cells;
    int m_rowCount = 0;
    int m_row = 0;
};

}  // namespace core

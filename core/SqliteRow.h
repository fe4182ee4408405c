#pragma once
// The current row of a statement being stepped: values are read straight from SQLite, without
// building a result table. Valid only inside the visit of TSqliteConnection::ForEachRow.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace core {

class TSqliteRow {
public:
    explicit TSqliteRow(sqlite3_stmt* statement) : m_statement(statement) {}
    TSqliteRow(const TSqliteRow&) = delete;
    TSqliteRow& operator=(const TSqliteRow&) = delete;

    bool IsNull(int column) const;
    // 0 for NULL.
    std::int64_t Integer(int column) const;
    // 0 for NULL.
    double Real(int column) const;
    // The value as UTF-8 text (empty for NULL), valid until the next call or the next row. ASCII
    // text, the common case of stored answer lists, is handed over without a copy.
    std::string_view Text(int column);
    // The text as stored (GBK), without converting it; empty for NULL. Valid until the next call
    // or the next row.
    std::string_view StoredText(int column) const;

private:
    sqlite3_stmt* m_statement;
    std::string m_utf8;
};

}  // namespace core

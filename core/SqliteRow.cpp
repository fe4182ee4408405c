/*
 * Reads the current row's columns straight from the statement through the SQLite column calls.
 * Text converts any non-ASCII stored GBK into one member buffer, so each view it returns lasts
 * only until the next Text call or the next row.
 */
#include "core/SqliteRow.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

#include "core/Gbk.h"

namespace core {

bool TSqliteRow::IsNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::int64_t TSqliteRow::Integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double TSqliteRow::Real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

std::string_view TSqliteRow::StoredText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (text == nullptr) {
        return {};
    }
    // The byte count is asked after sqlite3_column_text, so it is the length of that text form,
    // and a zero byte inside the value does not cut the view short.
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))};
}

std::string_view TSqliteRow::Text(int column) {
    const std::string_view gbk = StoredText(column);
    // ASCII reads the same in GBK and UTF-8; anything else is converted as the result table does.
    if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return gbk;
    }
    m_utf8 = GbkToUtf8Lenient(gbk);
    return m_utf8;
}

}  // namespace core

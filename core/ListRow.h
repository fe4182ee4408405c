#pragma once
// One row of a paged list as the window shows it, and the mapper that makes it from a result row.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/SqliteTable.h"

namespace core {

struct TListRow {
    // The record the row stands for (the key a menu action or an editor works on).
    std::int64_t id = 0;
    // The texts in column order.
    std::vector<std::string> columns;
    // The row's check box, for lists that draw one.
    std::optional<bool> checked;
};

// Reads the table's current row; it must not move the cursor.
using RowMapper = std::function<TListRow(const TSqliteTable&)>;

}  // namespace core

#pragma once
// The SQL of one list load with its bound values.

#include <string>
#include <string_view>
#include <vector>

#include "core/LikeContains.h"
#include "core/SqliteConnection.h"

namespace core {

// The database keeps its text in GBK, which SQLite's LIKE reads as UTF-8 and so misses matches;
// a search is therefore applied to the loaded rows, in UTF-8, with LIKE's rules (see LikeContains).
struct TListQuery {
    std::string sql;
    SqlParams params;
    std::string search;                      // empty: every row
    std::vector<std::string> searchColumns;  // the row matches when one of them contains the search
};

}  // namespace core

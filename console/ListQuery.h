#pragma once
// The SQL of one list load with its bound values.

#include <string>

#include "core/SqliteConnection.h"

namespace console {

struct TListQuery {
    std::string sql;
    core::SqlParams params;
};

}  // namespace console

#pragma once
// The category selector of the questionnaire windows: every category, parents before their
// children depth-first, siblings by key, a child at depth d shown after d times "·".

#include <cstdint>
#include <string>
#include <vector>

#include "core/SqliteConnection.h"

namespace core::authoring {

struct TCategoryItem {
    std::int64_t categoryId = 0;
    std::string text;
};

// Throws SqliteError. A category that is its own ancestor is shown once (the tree stops there).
std::vector<TCategoryItem> ReadCategoryTree(TSqliteConnection& connection);

}  // namespace core::authoring

#pragma once
// The questionnaire categories in the order a tree shows them, for every view of the tree (the
// category window, the category selector of the questionnaire windows), and their one row writer.

#include <cstdint>
#include <string>
#include <vector>

#include "core/SqliteConnection.h"

namespace core {

// The order of the children of one parent.
enum class SiblingOrder { ByName, ByKey };

struct TCategoryNode {
    std::int64_t id = 0;
    std::int64_t parentId = 0;  // 0 at the top level
    std::string name;
    int depth = 0;  // 0 at the top level
    bool hasChildren = false;
};

// Every category reachable from the top (ParentID 0), each parent followed by its descendants
// (depth first), siblings in the given order. A category met again (a circle of ParentIDs) is left
// out, as are rows that never reach the top. One read of the table and no recursion, so a chain of
// any length is walked. Throws SqliteError.
std::vector<TCategoryNode> WalkCategories(TSqliteConnection& connection, SiblingOrder order);

// Adds a category with the name as given and returns its CategoryID; inside the caller's
// transaction when one is open. Throws SqliteError.
std::int64_t InsertCategory(TSqliteConnection& connection, std::int64_t parentId, const std::string& name);

}  // namespace core

/*
 * Turns the flat Category table into tree order with one query and an explicit stack instead of
 * recursion, and adds single category rows. Rows are first grouped by parent. They are then walked
 * depth first from parent 0, each visit moving its row out of the read buffer into the result.
 */
#include "core/CategoryWalk.h"
#include "core/SqliteTransaction.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace core {

std::vector<TCategoryNode> WalkCategories(TSqliteConnection& connection, SiblingOrder order) {
    std::vector<TCategoryNode> rows;
    // Each parent's children keep the order of the read.
    std::unordered_map<std::int64_t, std::vector<std::size_t>> children;
    auto table =
        connection.GetTable(order == SiblingOrder::ByName
                                ? "SELECT CategoryID, ParentID, Name FROM Category ORDER BY Name;"
                                : "SELECT CategoryID, ParentID, Name FROM Category ORDER BY CategoryID;");
    for (; !table->Eof(); table->Next()) {
        rows.push_back(
            {table->FieldAsInteger(0), table->FieldAsInteger(1), table->FieldAsString(2), 0, false});
        children[rows.back().parentId].push_back(rows.size() - 1);
    }

    std::vector<TCategoryNode> walked;
    // Seeded with 0, so a row whose own id is 0 is never placed; any id already placed is skipped
    // together with its children.
    std::unordered_set<std::int64_t> placed{0};
    // One entry per level being walked: that level's siblings and the next one to visit.
    std::vector<std::pair<const std::vector<std::size_t>*, std::size_t>> levels;
    if (const auto top = children.find(0); top != children.end()) {
        levels.emplace_back(&top->second, 0);
    }
    while (!levels.empty()) {
        // Taken anew each round, because emplace_back below may reallocate levels; these
        // references are not used after it.
        auto& [siblings, next] = levels.back();
        if (next == siblings->size()) {
            levels.pop_back();
            continue;
        }
        TCategoryNode node = std::move(rows[(*siblings)[next++]]);
        if (!placed.insert(node.id).second) {
            continue;
        }
        // The stack holds only the levels down to this node's own, so a top-level node gets depth
        // 0.
        node.depth = static_cast<int>(levels.size()) - 1;
        if (const auto below = children.find(node.id); below != children.end()) {
            levels.emplace_back(&below->second, 0);
        }
        walked.push_back(std::move(node));
    }
    for (std::size_t i = 0; i + 1 < walked.size(); ++i) {
        // In walk order a node has children exactly when the next node is deeper; the last node
        // keeps false.
        walked[i].hasChildren = walked[i + 1].depth > walked[i].depth;
    }
    return walked;
}

std::int64_t InsertCategory(TSqliteConnection& connection, std::int64_t parentId, const std::string& name) {
    TTransaction transaction(connection);
    connection.Execute("INSERT INTO Category (ParentID, Name) VALUES (?, ?);", {parentId, name});
    const std::int64_t categoryId = connection.LastInsertRowId();
    // The new id is read on the same connection straight after the insert, before the commit.
    transaction.Commit();
    return categoryId;
}

}  // namespace core

#include "core/authoring/CategoryTree.h"

#include <set>

namespace core::authoring {

namespace {

void AddChildren(TSqliteConnection& connection, std::int64_t parentId, int depth,
                 std::set<std::int64_t>& seen, std::vector<TCategoryItem>& items) {
    auto children =
        connection.GetTable("SELECT CategoryID, Name FROM Category WHERE ParentID = ?;", {parentId});
    for (; !children->Eof(); children->Next()) {
        const std::int64_t id = children->FieldAsInteger(0);
        // A loop in ParentID would otherwise recurse without end.
        if (!seen.insert(id).second) {
            continue;
        }
        std::string prefix;
        for (int i = 0; i < depth; ++i) {
            prefix += "·";
        }
        items.push_back({id, prefix + children->FieldAsString(1)});
        AddChildren(connection, id, depth + 1, seen, items);
    }
}

}  // namespace

std::vector<TCategoryItem> ReadCategoryTree(TSqliteConnection& connection) {
    std::vector<TCategoryItem> items;
    std::set<std::int64_t> seen;
    AddChildren(connection, 0, 0, seen, items);
    return items;
}

}  // namespace core::authoring

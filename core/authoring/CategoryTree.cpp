/*
 * Flattens the category walk into selector items: each node, in the walk's key order, becomes its
 * id and its name indented by one "·" per level, so a grandchild named X reads "··X".
 */
#include "core/authoring/CategoryTree.h"

#include "core/CategoryWalk.h"

namespace core::authoring {

std::vector<TCategoryItem> ReadCategoryTree(TSqliteConnection& connection) {
    std::vector<TCategoryItem> items;
    for (TCategoryNode& node : WalkCategories(connection, SiblingOrder::ByKey)) {
        std::string prefix;
        for (int i = 0; i < node.depth; ++i) {
            prefix += "·";
        }
        items.push_back({node.id, prefix + node.name});
    }
    return items;
}

}  // namespace core::authoring

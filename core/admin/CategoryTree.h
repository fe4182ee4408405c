#pragma once
// The questionnaire categories as a tree, and the rules for adding, renaming and deleting them.
// A window shows the tree and the messages; nothing here shows anything.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/CategoryWalk.h"
#include "core/SqliteDB.h"

namespace core::admin {

// The selected node as the actions need it.
struct TCategorySelection {
    std::int64_t id = 0;
    std::int64_t parentId = 0;  // 0 at the top level
    bool hasChildren = false;
};

struct TCategoryOutcome {
    std::string warning;   // shown as a warning when not empty
    bool changed = false;  // the database changed: the lists are stale
    bool rebuild = false;  // the tree is to be built again (after an addition)
};

// Asked before a deletion; true for Yes.
using TConfirm = std::function<bool(const std::string& question)>;

class TCategoryTree {
public:
    explicit TCategoryTree(TSqliteDB& db) : m_db(db) {}

    // The nodes depth-first, siblings in ascending name order. Throws SqliteError.
    std::vector<TCategoryNode> Build() { return WalkCategories(m_db.Connection(), SiblingOrder::ByName); }

    TCategoryOutcome AddAsTop(const std::string& text);
    TCategoryOutcome AddSibling(const std::optional<TCategorySelection>& selected, const std::string& text);
    TCategoryOutcome AddAsChild(const std::optional<TCategorySelection>& selected, const std::string& text);
    // The name is stored as typed; the node shows it only when `changed` is set.
    TCategoryOutcome Rename(const std::optional<TCategorySelection>& selected, const std::string& text);
    // Moves the node with its subtree under the category newParentId (0: the top level). Refused
    // under itself or one of its own descendants, and beside a sibling of the same name; a move to
    // where it already is changes nothing. The tree is to be built again when `changed` is set.
    TCategoryOutcome Move(const std::optional<TCategorySelection>& selected, std::int64_t newParentId);
    // The node leaves the tree only when `changed` is set.
    TCategoryOutcome Delete(const std::optional<TCategorySelection>& selected, const TConfirm& confirm);

private:
    TCategoryOutcome Add(std::int64_t parentId, const std::string& name);

    TSqliteDB& m_db;
};

}  // namespace core::admin

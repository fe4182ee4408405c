#pragma once
// The questionnaire categories as a tree, and the rules for adding, renaming and deleting them.
// A window shows the tree and the messages; nothing here shows anything.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/SqliteDB.h"

namespace core::admin {

struct TTreeNode {
    std::int64_t id = 0;
    std::string name;
    std::vector<TTreeNode> children;  // in ascending name order
};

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

// The top-level rows (ParentID 0) of a self-referencing table whose key column is table + "ID",
// each with its descendants, siblings in ascending order of the name column. Rows that cannot
// be reached from the top (a broken or circular ParentID) are left out. Throws SqliteError.
std::vector<TTreeNode> BuildTree(TSqliteDB& db, const std::string& table, const std::string& nameColumn);

class TCategoryTree {
public:
    explicit TCategoryTree(TSqliteDB& db) : m_db(db) {}

    std::vector<TTreeNode> Build() { return BuildTree(m_db, "Category", "Name"); }

    TCategoryOutcome AddAsTop(const std::string& text);
    TCategoryOutcome AddSibling(const std::optional<TCategorySelection>& selected, const std::string& text);
    TCategoryOutcome AddAsChild(const std::optional<TCategorySelection>& selected, const std::string& text);
    // The name is stored as typed; the node shows it only when `changed` is set.
    TCategoryOutcome Rename(const std::optional<TCategorySelection>& selected, const std::string& text);
    // The node leaves the tree only when `changed` is set.
    TCategoryOutcome Delete(const std::optional<TCategorySelection>& selected, const TConfirm& confirm);

private:
    TCategoryOutcome Add(std::int64_t parentId, const std::string& name);

    TSqliteDB& m_db;
};

}  // namespace core::admin

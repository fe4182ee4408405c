/*
 * Carries out the category actions on the Category table. Each action returns an outcome: its
 * warning is set when the action is refused or fails, and its flags tell the window what to
 * refresh. Additions trim the name and refuse a sibling that has the same name. Moves and
 * deletions check the tree before they write. Errors from the checks, the insert and the move are
 * logged and turned into warnings.
 */
#include "core/admin/CategoryTree.h"

#include <unordered_map>
#include <unordered_set>

#include "core/AsciiText.h"
#include "core/SqliteTransaction.h"

namespace core::admin {

TCategoryOutcome TCategoryTree::AddAsTop(const std::string& text) {
    return Add(0, Trim(text));
}

TCategoryOutcome TCategoryTree::AddSibling(const std::optional<TCategorySelection>& selected,
                                           const std::string& text) {
    if (!selected) {
        return {"请先选择同级节点。"};
    }
    // A sibling shares the selection's parent, so the new node goes under selected->parentId,
    // which is 0 for a top-level selection.
    return Add(selected->parentId, Trim(text));
}

TCategoryOutcome TCategoryTree::AddAsChild(const std::optional<TCategorySelection>& selected,
                                           const std::string& text) {
    if (!selected) {
        return {"请先选择父节点。"};
    }
    return Add(selected->id, Trim(text));
}

TCategoryOutcome TCategoryTree::Add(std::int64_t parentId, const std::string& name) {
    if (name.empty()) {
        return {"类别名称不能为空。"};
    }
    // A failed check and a failed insert are each logged and reported with their own message.
    try {
        if (m_db.Connection().GetTableInt("SELECT COUNT(*) FROM Category WHERE ParentID = ? AND Name = ?",
                                          {parentId, name}) > 0) {
            return {"已存在同级类别名称【" + name + "】"};
        }
    } catch (const std::exception& error) {
        m_db.Log().Log(error.what());
        return {"检查同级类别失败。"};
    }
    try {
        InsertCategory(m_db.Connection(), parentId, name);
    } catch (const std::exception& error) {
        m_db.Log().Log(error.what());
        return {"添加类别失败。"};
    }
    // The warning is empty and both changed and rebuild are set: the new node appears only after
    // the tree is built again.
    return {"", true, true};
}

TCategoryOutcome TCategoryTree::Rename(const std::optional<TCategorySelection>& selected,
                                       const std::string& text) {
    // Emptiness is judged on the trimmed text, but the untrimmed text is what gets stored.
    if (Trim(text).empty()) {
        return {"类别名称不能为空。"};
    }
    if (!selected) {
        return {"请先选择同级节点。"};
    }
    if (!m_db.ExecInTransaction("UPDATE Category SET Name = ? WHERE CategoryID = ?", {text, selected->id})) {
        return {"修改类别失败。"};
    }
    return {"", true, false};
}

TCategoryOutcome TCategoryTree::Move(const std::optional<TCategorySelection>& selected,
                                     std::int64_t newParentId) {
    if (!selected) {
        return {"请先选择要移动的节点。"};
    }
    // A move to the same parent returns an empty outcome with changed false, so nothing is
    // refreshed.
    if (newParentId == selected->parentId) {
        return {};
    }
    try {
        // Immediate mode takes the write lock at the start, so the ancestor walk, the name check
        // and the update all read one state of the table.
        TTransaction transaction(m_db.Connection(), TransactionMode::Immediate);
        auto& connection = m_db.Connection();
        // Up from the new parent to the top: meeting the node means the node would hang under itself.
        // The walk is bounded by the number of rows, so a loop already stored cannot hold it.
        const std::int64_t rows = connection.GetTableInt("SELECT COUNT(*) FROM Category");
        std::int64_t ancestor = newParentId;
        // Example: moving node 5 under node 9, whose chain of parents is 9, 7, 5, meets 5 on the
        // third step and is refused. A chain that reaches 0 ends the walk, and a missing row reads
        // as parent 0 through IFNULL(MAX(...)).
        for (std::int64_t step = 0; ancestor != 0 && step <= rows; ++step) {
            if (ancestor == selected->id) {
                return {"不能移到它自己或它的下级类别之下。"};
            }
            ancestor = connection.GetTableInt(
                "SELECT IFNULL(MAX(ParentID), 0) FROM Category WHERE CategoryID = ?", {ancestor});
        }
        const std::string name =
            connection.GetTableString("SELECT Name FROM Category WHERE CategoryID = ?", {selected->id});
        // The node's own row is left out of the count, so only another node of the same name under
        // the new parent blocks the move.
        if (connection.GetTableInt(
                "SELECT COUNT(*) FROM Category WHERE ParentID = ? AND Name = ? AND CategoryID <> ?",
                {newParentId, name, selected->id}) > 0) {
            return {"已存在同级类别名称【" + name + "】"};
        }
        connection.Execute("UPDATE Category SET ParentID = ? WHERE CategoryID = ?",
                           {newParentId, selected->id});
        transaction.Commit();
    } catch (const std::exception& error) {
        m_db.Log().Log(error.what());
        return {"移动类别失败。"};
    }
    return {"", true, true};
}

TCategoryOutcome TCategoryTree::Delete(const std::optional<TCategorySelection>& selected,
                                       const TConfirm& confirm) {
    if (!selected) {
        return {"请先选择要删除的节点。"};
    }
    // hasChildren comes from the caller's selection, not from a query.
    if (selected->hasChildren) {
        return {"请先删除该节点下的所有子节点。"};
    }
    try {
        if (m_db.Connection().GetTableInt("SELECT COUNT(*) FROM Questionnaire WHERE CategoryID = ?",
                                          {selected->id}) > 0) {
            return {"请先删除该类别下的问卷原型。"};
        }
    } catch (const std::exception& error) {
        m_db.Log().Log(error.what());
        return {"检查类别下的问卷原型失败，未删除。"};
    }
    // The question is asked only after both checks pass; answering No returns an empty outcome.
    if (!confirm("确定删除？")) {
        return {};
    }
    if (!m_db.ExecInTransaction("DELETE FROM Category WHERE CategoryID = ?", {selected->id})) {
        return {"删除类别失败。"};
    }
    return {"", true, false};
}

}  // namespace core::admin

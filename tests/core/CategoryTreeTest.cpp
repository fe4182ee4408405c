/*
 * Checks the category tree that backs the admin category list. Build returns a flat, depth-first
 * list of nodes carrying id, parent, depth and whether the node has children; Select turns a name
 * from that list into the selection the editing calls take. Each edit returns an outcome with a
 * warning text, a changed flag and a rebuild flag. Deleting asks through a confirm callback. Every
 * test starts from a database holding two top-level categories, 测试 and 调查.
 */
#include <gtest/gtest.h>

#include "core/admin/CategoryTree.h"
#include "tests/support/TestDatabase.h"

using core::TCategoryNode;
using core::admin::TCategorySelection;

namespace {

class CategoryTreeTest : public ::testing::Test {
protected:
    // Returns a pointer into the given vector, so it is valid only while that vector lives.
    static const TCategoryNode* Find(const std::vector<TCategoryNode>& nodes, const std::string& name) {
        for (const auto& node : nodes) {
            if (node.name == name) {
                return &node;
            }
        }
        return nullptr;
    }
    // Builds the tree again on every call, so hasChildren reflects the current rows. The parent id
    // comes from the caller, not from the node. A selection taken before adding a child is stale,
    // which is why tests select again after an add.
    TCategorySelection Select(const std::string& name, std::int64_t parentId = 0) {
        const auto built = tree.Build();
        const auto* node = Find(built, name);
        EXPECT_NE(node, nullptr) << name;
        return {node->id, parentId, node->hasChildren};
    }
    // The children of one parent (0: the top level) in the order of the walk.
    static std::vector<const TCategoryNode*> Children(const std::vector<TCategoryNode>& nodes,
                                                      std::int64_t parentId) {
        std::vector<const TCategoryNode*> children;
        for (const auto& node : nodes) {
            if (node.parentId == parentId) {
                children.push_back(&node);
            }
        }
        return children;
    }
    static std::vector<std::string> Names(const std::vector<TCategoryNode>& nodes,
                                          std::int64_t parentId = 0) {
        std::vector<std::string> names;
        for (const auto* node : Children(nodes, parentId)) {
            names.push_back(node->name);
        }
        return names;
    }

    testsupport::TestDatabase db;
    core::admin::TCategoryTree tree{db.Db()};
    // A confirmation that always says yes, for deletes that should go ahead.
    const core::admin::TConfirm yes = [](const std::string&) { return true; };
};

}  // namespace

TEST_F(CategoryTreeTest, SiblingNamesMustDifferButMayRepeatBelowAnother) {
    // The name is trimmed before the duplicate check, so " 调查 " clashes with the top-level 调查.
    EXPECT_EQ(tree.AddAsTop(" 调查 ").warning, "已存在同级类别名称【调查】");
    const auto test = Select("测试");
    const auto added = tree.AddAsChild(test, "调查");
    EXPECT_TRUE(added.warning.empty());
    EXPECT_TRUE(added.changed && added.rebuild);
    const auto built = tree.Build();
    const auto children = Children(built, test.id);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->name, "调查");
    // A sibling of the new child lands under the same parent.
    EXPECT_TRUE(tree.AddSibling(TCategorySelection{children[0]->id, test.id, false}, "b").changed);
    // Siblings sort by name, which puts "b" before "调查".
    EXPECT_EQ(Names(tree.Build(), test.id), (std::vector<std::string>{"b", "调查"}));
}

TEST_F(CategoryTreeTest, RefusesBlankNamesAndMissingSelections) {
    const auto test = Select("测试");
    // Each call is made while the list is built, and all must leave the table as it was, holding
    // only the two starting rows.
    const std::vector<std::pair<core::admin::TCategoryOutcome, std::string>> cases = {
        {tree.AddAsTop("   "), "类别名称不能为空。"},
        {tree.AddAsChild(test, " \t "), "类别名称不能为空。"},
        {tree.AddSibling(test, "  "), "类别名称不能为空。"},
        {tree.AddSibling(std::nullopt, "x"), "请先选择同级节点。"},
        {tree.AddAsChild(std::nullopt, "x"), "请先选择父节点。"},
        {tree.Rename(std::nullopt, "x"), "请先选择同级节点。"},
        {tree.Rename(test, "  "), "类别名称不能为空。"},
        {tree.Delete(std::nullopt, yes), "请先选择要删除的节点。"},
    };
    for (const auto& [outcome, warning] : cases) {
        EXPECT_EQ(outcome.warning, warning);
        EXPECT_FALSE(outcome.changed);
    }
    EXPECT_EQ(db.Db().Connection().GetTableInt("SELECT COUNT(*) FROM Category"), 2);
}

TEST_F(CategoryTreeTest, ChildrenAppearInNameOrderDepthFirst) {
    const auto survey = Select("调查");
    for (const char* name : {"c", "a", "b"}) {
        tree.AddAsChild(survey, name);
    }
    // b must be selected with its parent id so that b2 is added under it.
    tree.AddAsChild(Select("b", survey.id), "b2");
    const auto built = tree.Build();
    EXPECT_EQ(Names(built, survey.id), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Names(built, Find(built, "b")->id), std::vector<std::string>{"b2"});
    // Depth first: each parent is followed by its whole subtree.
    std::vector<std::pair<std::string, int>> order;
    for (const auto& node : built) {
        order.emplace_back(node.name, node.depth);
    }
    EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{
                         {"测试", 0}, {"调查", 0}, {"a", 1}, {"b", 1}, {"b2", 2}, {"c", 1}}));
    // Rows that never reach the top (a circle of parents) do not hang the build.
    db.Db().Connection().Execute("INSERT INTO Category (CategoryID, ParentID, Name) VALUES (100, 101, 'x')");
    db.Db().Connection().Execute("INSERT INTO Category (CategoryID, ParentID, Name) VALUES (101, 100, 'y')");
    EXPECT_EQ(Find(tree.Build(), "x"), nullptr);
}

TEST_F(CategoryTreeTest, DeletesOnlyLeavesThatNoQuestionnaireUses) {
    auto survey = Select("调查");
    tree.AddAsChild(survey, "child");
    // Selected again so the selection sees the new child; the stale one would report no children.
    survey = Select("调查");
    // A node that still has children is refused before any question is asked.
    EXPECT_EQ(tree.Delete(survey, yes).warning, "请先删除该节点下的所有子节点。");
    const auto child = Select("child", survey.id);
    db.Db().Connection().Execute(
        "INSERT INTO Questionnaire (CategoryID, Title, CreateDate) VALUES (?, 'Q', '2020-01-01')",
        {child.id});
    // Even a leaf is refused while a questionnaire still uses it.
    EXPECT_EQ(tree.Delete(child, yes).warning, "请先删除该类别下的问卷原型。");
    db.Db().Connection().Execute("DELETE FROM Questionnaire");
    std::string asked;
    // The callback receives the question text; answering No changes nothing.
    const auto declined = tree.Delete(child, [&](const std::string& question) {
        asked = question;
        return false;
    });
    EXPECT_EQ(asked, "确定删除？");
    EXPECT_FALSE(declined.changed);
    EXPECT_TRUE(tree.Delete(child, yes).changed);
    // Once its child is gone, 调查 is a leaf and can be deleted.
    EXPECT_TRUE(tree.Delete(Select("调查"), yes).changed);
    EXPECT_EQ(Names(tree.Build()), std::vector<std::string>{"测试"});
}

TEST_F(CategoryTreeTest, FailuresAreReportedAndChangeNothing) {
    const auto test = Select("测试");
    // With the Questionnaire table renamed away, the usage check fails and the delete is refused
    // instead of going ahead.
    db.Db().Connection().Execute("ALTER TABLE Questionnaire RENAME TO QuestionnaireGone");
    EXPECT_EQ(tree.Delete(test, yes).warning, "检查类别下的问卷原型失败，未删除。");
    db.Db().Connection().Execute(
        "CREATE TRIGGER KeepNames BEFORE UPDATE ON Category BEGIN SELECT RAISE(ABORT, 'kept'); END");
    const auto renamed = tree.Rename(test, "新名");
    EXPECT_EQ(renamed.warning, "修改类别失败。");
    EXPECT_FALSE(renamed.changed);
    EXPECT_NE(Find(tree.Build(), "测试"), nullptr);
}

TEST_F(CategoryTreeTest, ANameWithADoubleQuoteIsStoredAsTyped) {
    const auto test = Select("测试");
    EXPECT_TRUE(tree.AddAsTop("say \"hi\"").changed);
    EXPECT_EQ(tree.AddAsTop("say \"hi\"").warning, "已存在同级类别名称【say \"hi\"】");
    // A rename keeps the surrounding spaces, unlike AddAsTop, which trimmed " 调查 "; the node is
    // found under the exact typed name.
    EXPECT_TRUE(tree.Rename(test, " 测 \"试\" ").changed);
    EXPECT_NE(Find(tree.Build(), " 测 \"试\" "), nullptr);
}

// A chain as deep as the table is long is walked in a loop, not by a call per level.
TEST_F(CategoryTreeTest, AChainOfAnyDepthIsWalked) {
    constexpr int Depth = 100000;
    // Builds a chain of Depth rows with ids 1000 upward. The first row hangs under id 2, and each
    // later row i has parent 999 + i, which is the row before it.
    db.Db().Connection().Execute(
        "INSERT INTO Category (CategoryID, ParentID, Name) WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL "
        "SELECT i + 1 FROM c WHERE i + 1 < ?) SELECT 1000 + i, CASE i WHEN 0 THEN 2 ELSE 999 + i END, 'n' "
        "FROM c",
        {std::int64_t{Depth}});
    const auto built = tree.Build();
    // The result holds the chain plus the two starting rows. Chain node k sits at index k with
    // depth k, so the last one sits at index Depth.
    ASSERT_EQ(built.size(), static_cast<std::size_t>(Depth) + 2);
    // 测试, its chain, then 调查.
    EXPECT_EQ(built[Depth].depth, Depth);
    EXPECT_TRUE(built[Depth - 1].hasChildren);
    EXPECT_FALSE(built[Depth].hasChildren);
    EXPECT_EQ(built.back().name, "调查");
}

// A category moves with its subtree; never under itself or its own descendants, never beside a
// sibling of the same name.
TEST_F(CategoryTreeTest, MovesASubtreeButNotUnderItselfOrBesideASameNamedSibling) {
    ASSERT_TRUE(tree.AddAsTop("甲").changed);
    ASSERT_TRUE(tree.AddAsTop("乙").changed);
    const TCategorySelection a = Select("甲");
    ASSERT_TRUE(tree.AddAsChild(a, "子").changed);
    const TCategorySelection child = Select("子", a.id);
    ASSERT_TRUE(tree.AddAsChild(child, "孙").changed);
    const TCategorySelection b = Select("乙");
    ASSERT_TRUE(tree.AddAsChild(b, "子").changed);
    const TCategorySelection grandChild = Select("孙", child.id);

    // Moving under itself or under any descendant, however deep, is refused.
    EXPECT_EQ(tree.Move(a, a.id).warning, "不能移到它自己或它的下级类别之下。");
    EXPECT_EQ(tree.Move(a, grandChild.id).warning, "不能移到它自己或它的下级类别之下。");
    // b already has a child named 子, so moving the other 子 beside it is refused.
    EXPECT_EQ(tree.Move(child, b.id).warning, "已存在同级类别名称【子】");
    EXPECT_FALSE(tree.Move(std::nullopt, 0).changed);
    // Moving to where the node already is counts as no change.
    EXPECT_FALSE(tree.Move(a, 0).changed) << "already at the top";

    const auto moved = tree.Move(child, 0);
    EXPECT_TRUE(moved.changed && moved.rebuild && moved.warning.empty());
    const auto nodes = tree.Build();
    // The grandchild keeps its parent id, and so moves together with 子 to the top.
    EXPECT_EQ(Find(nodes, "孙")->parentId, child.id) << "the subtree comes along";
    EXPECT_TRUE(Names(nodes, a.id).empty());
    EXPECT_EQ(
        db.Db().Connection().GetTableInt("SELECT ParentID FROM Category WHERE CategoryID = ?", {child.id}),
        0);
}

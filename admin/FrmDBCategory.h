#pragma once
// "数据管理" of the questionnaire categories: the category tree with its add, rename and delete actions.

#include <QAction>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "core/admin/CategoryTree.h"
#include "ui/MessageBox.h"

namespace admin {

class TfrmDBCategory : public QWidget {
    Q_OBJECT
public:
    TfrmDBCategory(core::TSqliteDB& db, ui::IMessageBox& messages, QWidget* parent = nullptr);

    // After a change: the console's lists are stale and qryQuestionnaire is to be read again.
    void SetChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }
    void SetMainWindowEnabler(std::function<void(bool)> enable) { m_enableMain = std::move(enable); }

    // Fills the tree from the table, fully expanded, without a selection.
    void BuildTree();

    QLineEdit* txtCategory;
    QAction* ac_Update;
    QAction* ac_AddAsTop;
    QAction* ac_Add;
    QAction* ac_AddAsChild;
    QAction* ac_Delete;
    QTreeWidget* tvCategory;

private:
    std::optional<core::admin::TCategorySelection> Selection() const;
    void AddWith(const std::function<core::admin::TCategoryOutcome()>& add);
    void Report(const core::admin::TCategoryOutcome& outcome);

    core::admin::TCategoryTree m_tree;
    ui::IMessageBox& m_messages;
    std::function<void()> m_changed = [] {};
    std::function<void(bool)> m_enableMain = [](bool) {};
};

}  // namespace admin

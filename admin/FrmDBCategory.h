#pragma once
// "数据管理" of the questionnaire categories: the category tree with its add, rename and delete actions.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "admin/DataSetModel.h"
#include "core/admin/CategoryTree.h"
#include "ui/MessageBox.h"

namespace admin {

class TfrmDBCategory : public QWidget {
    Q_OBJECT
public:
    // changed runs after a change (the console's lists are stale and qryQuestionnaire is to be read
    // again); enableMain turns the main window off and on around the work.
    TfrmDBCategory(TDatabaseSource database, ui::IMessageBox& messages, std::function<void()> changed,
                   std::function<void(bool)> enableMain, QWidget* parent = nullptr);

    // Fills the tree from the table, fully expanded, without a selection.
    void BuildTree();
    // Moves the selected node under the category chosen in selMoveTarget (移动到…), or under the
    // category with this id (a drop; 0: the top level).
    void ac_MoveExecute();
    void MoveSelectedUnder(std::int64_t parentId);

private:
    QLineEdit* m_txtCategory = nullptr;
    QAction* m_acUpdate = nullptr;
    QAction* m_acAddAsTop = nullptr;
    QAction* m_acAdd = nullptr;
    QAction* m_acAddAsChild = nullptr;
    QAction* m_acDelete = nullptr;
    QAction* m_acMove = nullptr;
    QComboBox* m_selMoveTarget = nullptr;
    QTreeWidget* m_tvCategory = nullptr;

    core::admin::TCategoryTree Tree() const;
    // Runs work with the main window disabled; a failure is shown as an error.
    void WithMainDisabled(const std::function<void()>& work);
    std::optional<core::admin::TCategorySelection> Selection() const;
    void AddWith(const std::function<core::admin::TCategoryOutcome()>& add);
    void Report(const core::admin::TCategoryOutcome& outcome);

    TDatabaseSource m_database;
    ui::IMessageBox& m_messages;
    std::function<void()> m_changed;
    std::function<void(bool)> m_enableMain;
};

}  // namespace admin

#pragma once
// "数据管理": a grid over one data set with a navigator under it; the base of the table browsers.
// Read-only ("数据浏览", TfrmDBRead) it keeps only the six moving buttons.

#include <QAction>
#include <QTableView>
#include <QToolBar>
#include <QWidget>

#include "admin/DataSetModel.h"
#include "ui/MessageBox.h"

namespace admin {

class TfrmDBAdmin : public QWidget {
    Q_OBJECT
public:
    TfrmDBAdmin(ui::IMessageBox& messages, bool readOnly = false, QWidget* parent = nullptr);

    // The data set shown; set by whoever opens the window.
    void SetDataSet(TDataSetModel* dataSet);
    TDataSetModel* DataSet() const { return m_dataSet; }
    // Shows only these fields, in this order (empty: every field in storage order).
    void SetColumnOrder(std::vector<std::string> fields);
    // The field is edited through this delegate (a drop-down list); the window owns it.
    void SetFieldDelegate(const std::string& field, QAbstractItemDelegate* delegate);
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // Reads the rows again when the database changed since they were read, keeping the current row
    // (by its key) and the scroll position where they still exist; runs each time the window is
    // shown. Edits not stored yet are asked about first.
    void ShowCurrentData();

protected:
    // The grid, for the browsers built on this window.
    QTableView* grdData;

    // After a row was deleted with the navigator: refresh what the database's triggers changed.
    virtual void AfterNavigatorDelete() {}
    // Before anything reads the rows anew: a row with edits not stored yet (a new row) is stored or
    // dropped as the administrator answers. False when it stays (refused, or a failed store).
    bool SettleEdits();
    // Refresh, with the current row and the scroll position kept where they still exist; a failure
    // is shown.
    void ReadAgainKeepingPlace();
    void showEvent(QShowEvent* event) override;
    ui::IMessageBox& Messages() { return m_messages; }

private:
    // The navigator, in its order: 第一条 上一页 上一条 下一条 下一页 最后一条 插入 删除 编辑 提交 取消 刷新.
    // The editing half is missing from a read-only window.
    QToolBar* m_navData = nullptr;
    QAction* m_navFirst = nullptr;
    QAction* m_navPriorPage = nullptr;
    QAction* m_navPrior = nullptr;
    QAction* m_navNext = nullptr;
    QAction* m_navNextPage = nullptr;
    QAction* m_navLast = nullptr;
    QAction* m_navInsert = nullptr;
    QAction* m_navDelete = nullptr;
    QAction* m_navEdit = nullptr;
    QAction* m_navPost = nullptr;
    QAction* m_navCancel = nullptr;
    QAction* m_navRefresh = nullptr;

    // The data set's fields are known again after every opening: lay the columns out anew.
    void ApplyColumns();
    void FitColumns();
    void AddNavigator(bool readOnly);
    void MoveTo(int row);
    void CancelRow(int row);
    void nav_DeleteClick();
    void CurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);

    ui::IMessageBox& m_messages;
    TDataSetModel* m_dataSet = nullptr;

    bool m_returning = false;
    bool m_columnsFitted = false;
    std::vector<std::string> m_columnOrder;
    std::vector<std::pair<std::string, QAbstractItemDelegate*>> m_delegates;
};

class TfrmDBRead : public TfrmDBAdmin {
    Q_OBJECT
public:
    TfrmDBRead(ui::IMessageBox& messages, QWidget* parent = nullptr);
};

}  // namespace admin

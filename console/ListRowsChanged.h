#pragma once
// Runs a handler whenever a list's rows change: a reload (which clears the rows without a selection
// signal), rows added and rows removed.

#include <QAbstractItemModel>
#include <QTreeWidget>

namespace console {

template <typename Receiver>
void OnListRowsChanged(QTreeWidget* list, Receiver* receiver, void (Receiver::*handler)()) {
    QAbstractItemModel* model = list->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, receiver, handler);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, receiver, handler);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, receiver, handler);
}

}  // namespace console

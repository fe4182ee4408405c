#pragma once
// A grid column edited through a drop-down list over a lookup table: the administrator picks a
// row of the list and its key is written into the field; typing is not possible.

#include <QStyledItemDelegate>

#include "admin/DataSetModel.h"
#include "core/admin/LookupLists.h"
#include "ui/MessageBox.h"

namespace admin {

class TLookupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TLookupDelegate(TDatabaseSource database, core::admin::TLookup lookup, ui::IMessageBox& messages,
                    QObject* parent = nullptr);

    // The list is read anew for every editor, so rows added elsewhere are offered.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    TDatabaseSource m_database;
    core::admin::TLookup m_lookup;
    ui::IMessageBox& m_messages;
};

}  // namespace admin

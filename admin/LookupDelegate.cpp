#include "admin/LookupDelegate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace admin {

TLookupDelegate::TLookupDelegate(TDatabaseSource database, core::admin::TLookup lookup,
                                 ui::IMessageBox& messages, QObject* parent)
    : QStyledItemDelegate(parent), m_database(std::move(database)), m_lookup(lookup), m_messages(messages) {}

QWidget* TLookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex&) const {
    const core::admin::TLookupList& list = core::admin::LookupList(m_lookup);
    auto* model = new QStandardItemModel(0, static_cast<int>(list.titles.size()));
    for (int column = 0; column < model->columnCount(); ++column) {
        model->setHeaderData(column, Qt::Horizontal, QString::fromStdString(list.titles[column]));
    }
    try {
        for (const auto& row : core::admin::ReadLookup(m_database(), m_lookup)) {
            QList<QStandardItem*> items;
            for (const auto& value : row) {
                items.push_back(new QStandardItem(QString::fromStdString(value)));
            }
            model->appendRow(items);
        }
    } catch (const std::exception& error) {
        m_messages.Tell(core::MessageKind::Error, error.what());
    }
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("lookupList"));
    combo->setEditable(false);
    auto* view = new QTableView(combo);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    combo->setModel(model);
    model->setParent(combo);
    combo->setView(view);
    view->setMinimumWidth(80 * model->columnCount());
    return combo;
}

void TLookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly));
}

void TLookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
    const auto* combo = static_cast<QComboBox*>(editor);
    if (combo->currentIndex() >= 0 && combo->currentText() != index.data(Qt::EditRole).toString()) {
        model->setData(index, combo->currentText(), Qt::EditRole);
    }
}

}  // namespace admin

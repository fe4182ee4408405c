/*
 * For each edit the delegate builds a combo box whose model is filled from the lookup's titles and
 * rows and whose drop-down is a table view. setEditorData selects the row whose text equals the
 * cell's value. setModelData writes the chosen text back only when it differs. TLookupCombo lets
 * Qt show the table's popup window, then resizes and places it itself.
 */
#include "admin/LookupDelegate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>

namespace admin {

namespace {

// Rows of the list shown at once; more scroll.
constexpr int VisibleRows = 12;

// The drop-down of a lookup column: a table with a header row, opened under the cell (above it when
// there is no room below), as wide as its columns and as high as its header and rows need; Qt's
// own placement sizes it for plain list rows, cutting columns and stretching over the whole screen.
class TLookupCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Qt shows and places the popup first; this only corrects its geometry. Without a table view,
    // or without a separate popup window, nothing is changed.
    void showPopup() override {
        QComboBox::showPopup();
        auto* table = qobject_cast<QTableView*>(view());
        QWidget* popup = table ? table->window() : nullptr;
        if (!popup || popup == window()) {
            return;
        }
        // frame is what the popup adds around the table, plus the table's own frame on both sides.
        const int frame = popup->height() - table->height() + 2 * table->frameWidth();
        // With 30 rows, 12 are fitted and a scroll bar's width is added. With no rows, room for
        // one is still kept under the header.
        const int rows = std::min(model()->rowCount(), VisibleRows);
        const int rowHeight = table->verticalHeader()->defaultSectionSize();
        const int height =
            table->horizontalHeader()->sizeHint().height() + std::max(rows, 1) * rowHeight + frame;
        const int scrollBar =
            model()->rowCount() > VisibleRows ? table->verticalScrollBar()->sizeHint().width() : 0;
        int columns = 0;
        for (int column = 0; column < model()->columnCount(); ++column) {
            // Each column gets the wider of its contents and its header title, e.g. 45 and 60 give
            // 60; the sum sets the popup's width.
            const int fitted = std::max(static_cast<QAbstractItemView*>(table)->sizeHintForColumn(column),
                                        table->horizontalHeader()->sectionSizeHint(column));
            table->setColumnWidth(column, fitted);
            columns += fitted;
        }
        // Never narrower than the editor in the cell.
        const int width = std::max(this->width(), columns + scrollBar + frame);
        const QRect area = screen()->availableGeometry();
        const QPoint below = mapToGlobal(QPoint(0, this->height()));
        // The size is clamped to the screen's available area before it is placed.
        QRect place(below, QSize(std::min(width, area.width()), std::min(height, area.height())));
        // No room below: the bottom moves one pixel above the combo's top, so the list opens above
        // the cell.
        if (place.bottom() > area.bottom()) {
            place.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
        }
        // Then the popup is kept inside the available area at the top, the left and the right.
        place.moveTop(std::max(place.top(), area.top()));
        place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() - place.width() + 1)));
        popup->setGeometry(place);
        // Scrolled after the resize so the selected row is visible at the final size.
        table->scrollTo(table->currentIndex());
    }
};

}  // namespace

TLookupDelegate::TLookupDelegate(TDatabaseSource database, core::admin::TLookup lookup,
                                 ui::IMessageBox& messages, QObject* parent)
    : QStyledItemDelegate(parent), m_database(std::move(database)), m_lookup(lookup), m_messages(messages) {}

QWidget* TLookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex&) const {
    // The header comes from the lookup's titles. A failing read is shown and leaves only the
    // header, so the editor still opens, with no rows.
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
    auto* combo = new TLookupCombo(parent);
    combo->setObjectName(QStringLiteral("lookupList"));
    // Not editable, so only rows of the list can be chosen.
    combo->setEditable(false);
    auto* view = new QTableView(combo);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    combo->setModel(model);
    // Parented to the combo so the model is deleted with the editor.
    model->setParent(combo);
    combo->setView(view);
    // 80 pixels per column as the table's smallest width.
    view->setMinimumWidth(80 * model->columnCount());
    return combo;
}

void TLookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // With no exact match findText gives -1, which leaves no row selected, and setModelData then
    // writes nothing.
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly));
}

void TLookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
    const auto* combo = static_cast<QComboBox*>(editor);
    // The chosen row's text is compared with the cell, so an editor closed without a new choice
    // does not call setData.
    if (combo->currentIndex() >= 0 && combo->currentText() != index.data(Qt::EditRole).toString()) {
        model->setData(index, combo->currentText(), Qt::EditRole);
    }
}

}  // namespace admin

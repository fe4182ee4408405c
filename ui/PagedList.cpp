/*
 * Builds a single-selection tree list over a bar of four page actions, a page selector and a count
 * label, all backed by one TPagedResult. Load runs the query into that result and records the
 * connection's change stamp. ShowPage then rebuilds the list from the page's rows through the
 * mapper and updates the buttons and the selector, so Load must come first. The reload methods
 * chain these two, and ReloadIfChanged does so only when the stamp moved. FillItem keeps each
 * row's id in column 0 under IdRole, which RowId, ItemOf and SelectedId read back.
 */
#include "ui/PagedList.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int IdRole = Qt::UserRole;

}  // namespace

TPagedList::TPagedList(core::TDatabaseHost& database, TPagedListColumns columns, QWidget* parent)
    : QWidget(parent), m_database(database), m_mapper(std::move(columns.mapper)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BuildList(columns);
    layout->addWidget(m_list, 1);
    auto* bar = new QWidget(this);
    m_bar = new QHBoxLayout(bar);
    m_bar->setContentsMargins(0, 0, 0, 0);
    BuildBar();
    layout->addWidget(bar);
}

void TPagedList::BuildList(const TPagedListColumns& columns) {
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(columns.captions.size());
    m_list->setHeaderLabels(columns.captions);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setAlternatingRowColors(true);
    QHeaderView* header = m_list->header();
    header->setStretchLastSection(false);
    // A column fitted to a new page's texts moves the columns after it; the whole list is drawn
    // again, the first column too.
    connect(header, &QHeaderView::sectionResized, m_list->viewport(),
            [viewport = m_list->viewport()] { viewport->update(); });
    // A stretchColumn outside the captions matches no column, which leaves every column fitted to
    // its contents.
    for (int column = 0; column < columns.captions.size(); ++column) {
        header->setSectionResizeMode(
            column, column == columns.stretchColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    // The selected row stays visible while the focus is elsewhere (in a menu, a dialog).
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    m_list->setPalette(palette);
}

void TPagedList::BuildBar() {
    using Target = std::optional<int> (core::TPagedResult::*)() const;
    // Pointers to TPagedResult members, in the order of m_actions: 0 first, 1 previous, 2 next and
    // 3 last, which the accessors and ShowPage rely on.
    const std::pair<const char*, Target> buttons[] = {{"首页", &core::TPagedResult::FirstTarget},
                                                      {"上一页", &core::TPagedResult::PreviousTarget},
                                                      {"下一页", &core::TPagedResult::NextTarget},
                                                      {"末页", &core::TPagedResult::LastTarget}};
    QWidget* bar = m_bar->parentWidget();
    for (int i = 0; i < 4; ++i) {
        m_actions[i] = new QAction(QString::fromUtf8(buttons[i].first), this);
        m_actions[i]->setEnabled(false);
        // Each button turns to the page the held result offers for it, when there is one.
        connect(m_actions[i], &QAction::triggered, this, [this, target = buttons[i].second] {
            // The target is asked when the button is pressed, so it reflects the result held at
            // that moment, also after a reload.
            if (auto page = (m_result.*target)()) {
                ShowPage(*page);
            }
        });
        auto* button = new QToolButton(bar);
        button->setDefaultAction(m_actions[i]);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_bar->addWidget(button);
    }
    m_bar->setSpacing(2);
    m_selector = new QComboBox(bar);
    m_selector->setMinimumContentsLength(5);
    m_selector->setEnabled(false);
    // Selector items are 0-based and pages are 1-based, so item 0 shows page 1.
    connect(m_selector, &QComboBox::activated, this, [this](int index) { ShowPage(index + 1); });
    m_bar->addWidget(m_selector);
    m_count = new QLabel(bar);
    m_count->setMinimumWidth(70);
    m_bar->addWidget(m_count);
    m_bar->addStretch(1);
}

void TPagedList::Load() {
    {
        const QSignalBlocker blocker(m_selector);
        m_selector->clear();
    }
    // Clearing the result and the stamp first means a closed database or a failed query leaves no
    // stamp, so the next ReloadIfChanged reads again. The rows shown are left as they are.
    m_result.Clear();
    m_loadedStamp.reset();
    if (!m_database.IsOpen()) {
        return;
    }
    // Taken before the read: a write that lands during it makes the next check read again.
    const core::TChangeStamp stamp = m_database.Db().Connection().ChangeStamp();
    if (!m_result.Load(m_database.Db(), m_query)) {
        return;
    }
    m_loadedStamp = stamp;
    ShowLoaded();
}

void TPagedList::ShowLoaded() {
    const QSignalBlocker blocker(m_selector);
    for (const std::string& label : m_result.PageLabels()) {
        m_selector->addItem(QString::fromStdString(label));
    }
    // The first page is current when there are labels; otherwise the selector has no current item.
    m_selector->setCurrentIndex(m_selector->count() > 0 ? 0 : -1);
    m_selector->setEnabled(m_result.SelectorEnabled());
    m_count->setText(QString::fromStdString(m_result.CountLabel()));
}

void TPagedList::ShowPage(int n) {
    if (!m_result.HasResult()) {
        return;
    }
    m_result.ShowPage(n);
    // Every item of the page is made from its own row, text and id together, before any of them is
    // shown; the list starts at its top, so no scrolled picture of the previous page is moved into view.
    QList<QTreeWidgetItem*> items;
    // FirstRow and LastRow are both inclusive.
    for (int row = m_result.FirstRow(); row <= m_result.LastRow(); ++row) {
        auto* item = new QTreeWidgetItem;
        FillItem(*item, m_mapper(m_result.RowAt(row)));
        items.push_back(item);
    }
    m_list->scrollToTop();
    // clear deletes the old items, so any item pointer taken before, such as one from
    // SelectedItem, must not be used afterwards.
    m_list->clear();
    m_list->addTopLevelItems(items);
    m_list->viewport()->update();
    const core::TPageButtons buttons = m_result.Buttons();
    m_actions[0]->setEnabled(buttons.first);
    m_actions[1]->setEnabled(buttons.previous);
    m_actions[2]->setEnabled(buttons.next);
    m_actions[3]->setEnabled(buttons.last);
    const QSignalBlocker blocker(m_selector);
    // Page 3 selects item 2. A page with no selector item leaves the selector without a current
    // item.
    const int index = m_result.CurrentPage() - 1;
    m_selector->setCurrentIndex(index < m_selector->count() ? index : -1);
}

void TPagedList::Reload(bool keepPage) {
    // The page is read before Load, because Load clears the result and with it the current page it
    // reports.
    const int page = keepPage ? CurrentPage() : 1;
    Load();
    ShowPage(page);
}

void TPagedList::ReloadKeepingPlace() {
    // The id is taken before the reload because ShowPage deletes the items; it is then looked up
    // among the new page's items.
    const std::optional<std::int64_t> selected = SelectedId();
    Reload(true);
    if (!selected) {
        return;
    }
    // A row that moved to another page or was removed is found nowhere and stays unselected.
    if (QTreeWidgetItem* item = ItemOf(*selected)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
        m_list->scrollToItem(item);
    }
}

bool TPagedList::ReloadIfChanged() {
    if (!m_database.IsOpen()) {
        return false;
    }
    // Without a stamp (nothing loaded yet, or the last load failed) the list is always read.
    if (m_loadedStamp && *m_loadedStamp == m_database.Db().Connection().ChangeStamp()) {
        return false;
    }
    ReloadKeepingPlace();
    return true;
}

void TPagedList::FillItem(QTreeWidgetItem& item, const core::TListRow& row) {
    // Only as many columns as the row carries are written.
    for (int column = 0; column < static_cast<int>(row.columns.size()); ++column) {
        item.setText(column, QString::fromStdString(row.columns[column]));
    }
    item.setData(0, IdRole, QVariant::fromValue<qlonglong>(row.id));
    // checked is optional. When it is unset, FillItem sets no check state, so a new item shows no
    // box.
    if (row.checked) {
        // Drawn, not user-checkable: the window toggles it only after the database took the change.
        item.setFlags(item.flags() & ~Qt::ItemIsUserCheckable);
        item.setData(0, Qt::CheckStateRole, *row.checked ? Qt::Checked : Qt::Unchecked);
    }
}

// An item without id data gives 0, the value toLongLong returns for an invalid variant.
std::int64_t TPagedList::RowId(const QTreeWidgetItem& item) {
    return item.data(0, IdRole).toLongLong();
}

QTreeWidgetItem* TPagedList::SelectedItem() const {
    const auto selected = m_list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

std::optional<std::int64_t> TPagedList::SelectedId() const {
    if (QTreeWidgetItem* item = SelectedItem()) {
        return RowId(*item);
    }
    return std::nullopt;
}

QTreeWidgetItem* TPagedList::ItemOf(std::int64_t id) const {
    for (int index = 0; index < m_list->topLevelItemCount(); ++index) {
        if (RowId(*m_list->topLevelItem(index)) == id) {
            return m_list->topLevelItem(index);
        }
    }
    return nullptr;
}

bool TPagedList::RefreshRow(std::int64_t id, const core::TListQuery& rowQuery) {
    QTreeWidgetItem* item = ItemOf(id);
    if (!item || !m_database.IsOpen()) {
        return false;
    }
    // A separate result is used so the held result, its current page and the selector stay
    // untouched by this read.
    core::TPagedResult row(1);
    // A failed query and an empty result both give false.
    if (!row.Load(m_database.Db(), rowQuery) || row.RowCount() == 0) {
        return false;
    }
    FillItem(*item, m_mapper(row.RowAt(0)));
    return true;
}

QRect TPagedList::CheckBoxRect(QTreeWidget& list, QTreeWidgetItem& item) {
    // Builds a view item option like one for column 0 with a check indicator and text, sized to
    // the row's visual rect narrowed to the first column. It then asks the list's style where it
    // puts the indicator. visualItemRect is in viewport coordinates, so the result is too.
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualItemRect(&item);
    option.rect.setWidth(list.header()->sectionSize(0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item.text(0);
    option.font = list.font();
    option.fontMetrics = list.fontMetrics();
    option.showDecorationSelected = true;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
}

}  // namespace ui

/*
 * A table browser: a QTableView over a TDataSetModel with a navigator toolbar, where the read-only
 * variant has only the movement actions. Leaving an edited row posts it in CurrentRowChanged, and
 * a refused post moves the current row back. m_returning marks the moves the form makes itself so
 * that they do not post. Before any reread, SettleEdits asks about the first row with unstored
 * edits and posts or cancels it. ReadAgainKeepingPlace then rereads and finds the old current row
 * again by its key. It runs on refresh and whenever the panel is shown after the database file
 * changed.
 */
#include "admin/FrmDBAdmin.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace admin {

namespace {

constexpr const char* UnsavedEditQuestion = "当前记录的修改还没有保存，是否保存？（否：放弃修改）";

}  // namespace

TfrmDBAdmin::TfrmDBAdmin(ui::IMessageBox& messages, bool readOnly, QWidget* parent)
    : QWidget(parent), m_messages(messages) {
    setWindowTitle(readOnly ? QStringLiteral("数据浏览") : QStringLiteral("数据管理"));
    grdData = new QTableView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->verticalHeader()->setDefaultSectionSize(22);
    // Read-only mode both blocks editing in the view and leaves the editing actions out of the
    // navigator.
    if (readOnly) {
        grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    m_navData = new QToolBar(this);
    m_navData->setObjectName(QStringLiteral("navData"));
    m_navData->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddNavigator(readOnly);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grdData);
    layout->addWidget(m_navData);
}

void TfrmDBAdmin::AddNavigator(bool readOnly) {
    auto add = [this](const char* symbol, const QString& hint, const char* name) {
        QAction* action = m_navData->addAction(QString::fromUtf8(symbol));
        action->setObjectName(name);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        return action;
    };
    m_navFirst = add("|◀", QStringLiteral("第一条"), "nav_First");
    m_navPriorPage = add("◀◀", QStringLiteral("上一页"), "nav_PriorPage");
    m_navPrior = add("◀", QStringLiteral("上一条"), "nav_Prior");
    m_navNext = add("▶", QStringLiteral("下一条"), "nav_Next");
    m_navNextPage = add("▶▶", QStringLiteral("下一页"), "nav_NextPage");
    m_navLast = add("▶|", QStringLiteral("最后一条"), "nav_Last");
    // A page is the number of 22-pixel rows that fit in the viewport, less one, and at least 1: a
    // 330-pixel viewport gives 15 − 1 = 14.
    auto page = [this] { return std::max(1, grdData->viewport()->height() / 22 - 1); };
    connect(m_navFirst, &QAction::triggered, this, [this] { MoveTo(0); });
    connect(m_navPriorPage, &QAction::triggered, this, [this, page] { MoveTo(CurrentRow() - page()); });
    connect(m_navPrior, &QAction::triggered, this, [this] { MoveTo(CurrentRow() - 1); });
    connect(m_navNext, &QAction::triggered, this, [this] { MoveTo(CurrentRow() + 1); });
    connect(m_navNextPage, &QAction::triggered, this, [this, page] { MoveTo(CurrentRow() + page()); });
    // Last reads every remaining page first, so it reaches the true last row rather than the last
    // row read so far.
    connect(m_navLast, &QAction::triggered, this, [this] {
        while (m_dataSet && m_dataSet->canFetchMore({})) {
            m_dataSet->fetchMore({});
        }
        MoveTo(m_dataSet ? m_dataSet->rowCount() - 1 : 0);
    });
    if (readOnly) {
        return;
    }
    m_navInsert = add("+", QStringLiteral("插入"), "nav_Insert");
    m_navDelete = add("−", QStringLiteral("删除"), "nav_Delete");
    m_navEdit = add("▲", QStringLiteral("编辑"), "nav_Edit");
    m_navPost = add("✓", QStringLiteral("提交"), "nav_Post");
    m_navCancel = add("✗", QStringLiteral("取消"), "nav_Cancel");
    m_navRefresh = add("↻", QStringLiteral("刷新"), "nav_Refresh");
    // A new row is inserted only after the current row's post succeeds, so a refused edit blocks
    // the insert.
    connect(m_navInsert, &QAction::triggered, this, [this] {
        if (m_dataSet && m_dataSet->Post(CurrentRow())) {
            SetCurrentRow(m_dataSet->InsertRow());
        }
    });
    connect(m_navDelete, &QAction::triggered, this, [this] { nav_DeleteClick(); });
    // Opens the editor on the current cell.
    connect(m_navEdit, &QAction::triggered, this, [this] { grdData->edit(grdData->currentIndex()); });
    connect(m_navPost, &QAction::triggered, this, [this] {
        if (m_dataSet) {
            m_dataSet->Post(CurrentRow());
        }
    });
    connect(m_navCancel, &QAction::triggered, this, [this] {
        if (m_dataSet) {
            CancelRow(CurrentRow());
        }
    });
    // The reread happens only once pending edits are posted or dropped.
    connect(m_navRefresh, &QAction::triggered, this, [this] {
        if (m_dataSet && SettleEdits()) {
            ReadAgainKeepingPlace();
        }
    });
}

// Returns false only when the user chose to save and the post failed. Declining drops the edits
// and returns true. Only the first modified row is handled.
bool TfrmDBAdmin::SettleEdits() {
    const int row = m_dataSet ? m_dataSet->FirstModifiedRow() : -1;
    if (row < 0) {
        return true;
    }
    SetCurrentRow(row);
    if (m_messages.Ask(core::MessageKind::Confirmation, UnsavedEditQuestion)) {
        return m_dataSet->Post(row);
    }
    CancelRow(row);
    return true;
}

void TfrmDBAdmin::CancelRow(int row) {
    // A cancelled new row leaves the grid, and the grid moves the current row off it while it still
    // holds the edits: that move must not store what is being thrown away.
    m_returning = true;
    m_dataSet->Cancel(row);
    m_returning = false;
}

void TfrmDBAdmin::ReadAgainKeepingPlace() {
    // The place is recorded before the reread: the row, the column, the key text of the row and
    // the scroll position.
    const int row = CurrentRow();
    const int column = std::max(0, grdData->currentIndex().column());
    const std::string& keyField = m_dataSet->Definition().key;
    const std::string key = row >= 0 ? m_dataSet->FieldText(row, keyField) : std::string();
    const int scrolled = grdData->verticalScrollBar()->value();
    try {
        m_dataSet->Refresh();
    } catch (const std::exception& error) {
        m_messages.Tell(core::MessageKind::Error, error.what());
        return;
    }
    if (row < 0) {
        return;
    }
    // The row may have moved a little (rows added above it): read as far as it was, and a page on.
    while (m_dataSet->rowCount() <= row + core::admin::TRecordSet::PageRows && m_dataSet->canFetchMore({})) {
        m_dataSet->fetchMore({});
    }
    int found = -1;
    // An empty key never matches, so a row without key text falls back to its old row number.
    for (int candidate = 0; candidate < m_dataSet->rowCount() && !key.empty(); ++candidate) {
        if (m_dataSet->FieldText(candidate, keyField) == key) {
            found = candidate;
            break;
        }
    }
    if (m_dataSet->rowCount() > 0) {
        m_returning = true;  // nothing was left: no post
        grdData->setCurrentIndex(
            m_dataSet->index(found >= 0 ? found : std::min(row, m_dataSet->rowCount() - 1), column));
        m_returning = false;
    }
    // The scroll is restored after setCurrentIndex, which may itself scroll, so the view shows the
    // same stretch as before.
    grdData->verticalScrollBar()->setValue(scrolled);
}

void TfrmDBAdmin::ShowCurrentData() {
    // The order of these checks means the user is asked about edits only when an open data set has
    // actually changed since its read.
    if (!m_dataSet || !m_dataSet->IsOpen() || !m_dataSet->ChangedSinceRead() || !SettleEdits()) {
        return;
    }
    ReadAgainKeepingPlace();
}

void TfrmDBAdmin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Not for the window system's own showings (a restored minimised window): the panel's.
    if (!event->spontaneous()) {
        ShowCurrentData();
    }
}

void TfrmDBAdmin::SetDataSet(TDataSetModel* dataSet) {
    m_dataSet = dataSet;
    grdData->setModel(dataSet);
    // The selection model is taken after setModel, which gives the view a new one.
    connect(grdData->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmDBAdmin::CurrentRowChanged);
    connect(dataSet, &QAbstractItemModel::modelReset, this, &TfrmDBAdmin::ApplyColumns);
    connect(dataSet, &TDataSetModel::Told, this,
            [this](const core::admin::TOutcome& outcome) { m_messages.Tell(outcome.kind, outcome.message); });
    ApplyColumns();
}

void TfrmDBAdmin::SetColumnOrder(std::vector<std::string> fields) {
    m_columnOrder = std::move(fields);
    ApplyColumns();
}

void TfrmDBAdmin::SetFieldDelegate(const std::string& field, QAbstractItemDelegate* delegate) {
    // The form becomes the delegate's parent. ApplyColumns attaches it by field name, so it
    // follows its field through every model reset.
    delegate->setParent(this);
    m_delegates.emplace_back(field, delegate);
    ApplyColumns();
}

// Each pass starts over, and each model reset triggers one. All delegates are removed and, when an
// order is set, every column is hidden. Fields in the order are then moved to visual places 0, 1,
// 2 and shown, and names not found are skipped. The order {name, id} shows only those two, with
// name first.
void TfrmDBAdmin::ApplyColumns() {
    if (!m_dataSet) {
        return;
    }
    QHeaderView* header = grdData->horizontalHeader();
    for (int column = 0; column < m_dataSet->columnCount(); ++column) {
        grdData->setItemDelegateForColumn(column, nullptr);
        header->setSectionHidden(column, !m_columnOrder.empty());
    }
    int visual = 0;
    for (const auto& field : m_columnOrder) {
        const int column = m_dataSet->FieldIndex(field);
        if (column < 0) {
            continue;
        }
        header->moveSection(header->visualIndex(column), visual++);
        header->setSectionHidden(column, false);
    }
    for (const auto& [field, delegate] : m_delegates) {
        if (const int column = m_dataSet->FieldIndex(field); column >= 0) {
            grdData->setItemDelegateForColumn(column, delegate);
        }
    }
    FitColumns();
}

// Each column as wide as its title and the rows read (a date and time whole), up to a limit that
// keeps long texts from pushing the rest out of view. The first reading sets the widths; later ones
// only widen what would be cut, so a width the administrator chose stays.
void TfrmDBAdmin::FitColumns() {
    constexpr int WidestColumn = 320;
    constexpr int RowsMeasured = 100;  // the first page: enough to see what a column holds
    QHeaderView* header = grdData->horizontalHeader();
    const int rows = std::min(m_dataSet->rowCount(), RowsMeasured);
    for (int column = 0; column < m_dataSet->columnCount(); ++column) {
        if (header->isSectionHidden(column)) {
            continue;
        }
        // Starts from the width of the title. Measuring a column stops once it reaches the limit.
        int needed = header->sectionSizeHint(column);
        for (int row = 0; row < rows && needed < WidestColumn; ++row) {
            needed = std::max(needed, grdData->sizeHintForIndex(m_dataSet->index(row, column)).width() + 2);
        }
        needed = std::min(needed, WidestColumn);
        if (!m_columnsFitted || header->sectionSize(column) < needed) {
            header->resizeSection(column, needed);
        }
    }
    // Only a reading with rows counts as the first one, so after an empty first read the next
    // reading still sets the widths.
    m_columnsFitted = rows > 0;
}

int TfrmDBAdmin::CurrentRow() const {
    return grdData->currentIndex().isValid() ? grdData->currentIndex().row() : -1;
}

void TfrmDBAdmin::SetCurrentRow(int row) {
    // Out-of-range rows, including −1, are ignored. The column stays where it was, or becomes 0.
    if (!m_dataSet || row < 0 || row >= m_dataSet->rowCount()) {
        return;
    }
    const int column = std::max(0, grdData->currentIndex().column());
    grdData->setCurrentIndex(m_dataSet->index(row, column));
}

void TfrmDBAdmin::MoveTo(int row) {
    if (!m_dataSet || m_dataSet->rowCount() == 0) {
        return;
    }
    // Pages are read until the target row exists or nothing is left, and the row is then clamped:
    // MoveTo(−5) lands on row 0.
    while (row >= m_dataSet->rowCount() && m_dataSet->canFetchMore({})) {
        m_dataSet->fetchMore({});
    }
    SetCurrentRow(std::clamp(row, 0, m_dataSet->rowCount() - 1));
}

void TfrmDBAdmin::nav_DeleteClick() {
    const int row = CurrentRow();
    if (!m_dataSet || row < 0) {
        return;
    }
    if (!m_messages.Ask(core::MessageKind::Confirmation, "确定删除？")) {
        return;
    }
    // After the general confirmation, the record set may ask further questions, which are shown as
    // warnings.
    if (m_dataSet->DeleteRowAt(row, [this](const std::string& question) {
            return m_messages.Ask(core::MessageKind::Warning, question);
        })) {
        AfterNavigatorDelete();
    }
}

void TfrmDBAdmin::CurrentRowChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Leaving an edited row stores it, as a data-aware grid does; a refusal keeps the user there.
    if (m_returning || !m_dataSet || !previous.isValid() || current.row() == previous.row() ||
        !m_dataSet->IsModified(previous.row())) {
        return;
    }
    // A refused post puts the current index back on the previous row. m_returning keeps that move
    // from posting again.
    if (!m_dataSet->Post(previous.row())) {
        m_returning = true;
        grdData->setCurrentIndex(previous);
        m_returning = false;
    }
}

// The read-only browser has the movement actions only, and no editing in the grid.
TfrmDBRead::TfrmDBRead(ui::IMessageBox& messages, QWidget* parent) : TfrmDBAdmin(messages, true, parent) {}

}  // namespace admin

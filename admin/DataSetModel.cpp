/*
 * Adapts a core record set to Qt's table-model interface. Each action that reads the rows anew
 * runs through Reset, which wraps it in a model reset and keeps the database change stamp taken
 * just before the read, so ChangedSinceRead can compare it with the current stamp. Single-row
 * inserts, posts, cancels and deletes go to the record set, wrapped in the matching Qt row
 * signals. Report passes any outcome that carries a message on through Told. An edit to a stored
 * row is posted at once from setData. Qt's canFetchMore and fetchMore drive paging by appending
 * the record set's next page.
 */
#include "admin/DataSetModel.h"

#include <algorithm>

#include "core/AsciiText.h"
#include "core/DateText.h"
#include "core/admin/PasswordCell.h"
#include "ui/QtText.h"

using ui::Q;

namespace admin {

namespace {

using core::admin::TColumnKind;

}  // namespace

TDataSetModel::TDataSetModel(TDataSetHost host, core::admin::TDataSet dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_records(std::move(host), dataSet) {}

// The stamp is cleared before the change, so a failed or closed read leaves ChangedSinceRead
// answering true. The new stamp is kept only when the record set ends up open. On an exception,
// endResetModel still runs before the rethrow, so views are never left inside an unfinished reset.
template <typename Change>
void TDataSetModel::Reset(Change change) {
    beginResetModel();
    m_readStamp.reset();
    try {
        // Taken before the read: a write that lands during it makes the next check read again.
        const core::TChangeStamp stamp = m_records.Db().Connection().ChangeStamp();
        change();
        if (m_records.IsOpen()) {
            m_readStamp = stamp;
        }
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

bool TDataSetModel::ChangedSinceRead() const {
    // No stamp means no successful read since the last reset or close, so the rows count as out of
    // date.
    if (!m_readStamp) {
        return true;
    }
    try {
        // Only equality of stamps is used, hence the negated ==.
        return !(*m_readStamp == m_records.Db().Connection().ChangeStamp());
    } catch (const std::exception&) {
        return true;  // no database: whoever reads again hears why
    }
}

// Scans from the top, so when several rows hold edits only the first is returned.
int TDataSetModel::FirstModifiedRow() const {
    for (int row = 0; row < m_records.RowCount(); ++row) {
        if (m_records.IsModified(row)) {
            return row;
        }
    }
    return -1;
}

void TDataSetModel::Open() {
    Reset([this] { m_records.Open(); });
}

// This does not go through Reset because closing reads nothing: there is no stamp to take, only
// the old one to drop.
void TDataSetModel::Close() {
    beginResetModel();
    m_records.Close();
    m_readStamp.reset();
    endResetModel();
}

void TDataSetModel::SetQuery(const std::string& sql, const core::SqlParams& params) {
    Reset([&] { m_records.SetQuery(sql, params); });
}

void TDataSetModel::Search(const std::string& text) {
    Reset([&] { m_records.Search(text); });
}

void TDataSetModel::SetFilter(const std::string& column, const std::string& value) {
    Reset([&] { m_records.SetFilter(column, value); });
}

void TDataSetModel::ClearFilter() {
    // With no filter set, the reset and the reread are skipped entirely.
    if (m_records.Filtered()) {
        Reset([this] { m_records.ClearFilter(); });
    }
}

std::string TDataSetModel::ApplyFilterAction(int currentRow, const std::string& caption) {
    std::string next = caption;
    // next starts as the given caption and is replaced by the record set's answer inside the
    // reset. If the change throws, the exception leaves this method and nothing is returned.
    Reset([&] { next = m_records.ApplyFilterAction(currentRow, caption); });
    return next;
}

// Told is emitted only for outcomes that carry a message. The return value says whether the action
// was done.
bool TDataSetModel::Report(const core::admin::TOutcome& outcome) {
    if (!outcome.message.empty()) {
        emit Told(outcome);
    }
    return outcome.done;
}

// Repaints a whole row: with 5 columns, the range runs from (row,0) to (row,4).
void TDataSetModel::RowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The insert is announced at row 0. The row number the record set returns is handed back for the
// caller to make current.
int TDataSetModel::InsertRow() {
    beginInsertRows({}, 0, 0);
    const int row = m_records.InsertRow();
    endInsertRows();
    return row;
}

bool TDataSetModel::Post(int row) {
    // The modified flag is read before Post, since posting a row changes what it holds. The row is
    // repainted only if there was something to store.
    const bool wasModified = m_records.IsModified(row);
    const auto outcome = m_records.Post(row);
    if (wasModified) {
        RowChanged(row);  // the defaults written, the key of a new row
    }
    return Report(outcome);
}

void TDataSetModel::Cancel(int row) {
    // A new row with edits disappears on cancel, so Qt must hear of a row removal rather than a
    // data change. The cancel's outcome is not reported in this case.
    if (m_records.IsModified(row) && m_records.IsInserted(row)) {
        beginRemoveRows({}, row, row);
        m_records.Cancel(row);
        endRemoveRows();
        return;
    }
    // A stored row reverts in place: its outcome is reported, and it is repainted when it had
    // edits.
    const bool wasModified = m_records.IsModified(row);
    Report(m_records.Cancel(row));
    if (wasModified) {
        RowChanged(row);
    }
}

bool TDataSetModel::DeleteRowAt(int row, const core::admin::TConfirm& confirm) {
    // The record set's Delete decides, and it may ask through confirm. Only when it reports done
    // is the row removed from the rows held, with removal signals around it.
    if (!Report(m_records.Delete(row, confirm))) {
        return false;
    }
    beginRemoveRows({}, row, row);
    m_records.RemoveRow(row);
    endRemoveRows();
    return true;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_records.RowCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_records.FieldCount();
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const auto& value = m_records.Value(index.row(), index.column());
    // Each column kind answers its own roles. Check boxes answer only CheckStateRole and passwords
    // only DisplayRole with a mask. Text and lookups fall through to the display and edit text
    // below.
    switch (m_records.ColumnKind(index.column())) {
        case TColumnKind::CheckBox:
            if (role == Qt::CheckStateRole) {
                return m_records.IsTicked(index.row(), index.column()) ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        case TColumnKind::Password:
            // The stored hash never reaches the screen; an edit starts from an empty box.
            return role == Qt::DisplayRole ? QVariant(Q(core::admin::PasswordCellMask(value))) : QVariant();
        case TColumnKind::Text:
        case TColumnKind::Lookup:
            break;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    // A missing value gives an empty QVariant rather than empty text.
    return value ? QVariant(Q(*value)) : QVariant();
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) {
        return false;
    }
    std::string text;
    // A tick arrives as CheckStateRole and becomes the text "1" or "0". Other edits come as
    // EditRole text, and any other role is refused.
    if (role == Qt::CheckStateRole && m_records.ColumnKind(index.column()) == TColumnKind::CheckBox) {
        text = value.toInt() == Qt::Checked ? "1" : "0";
    } else if (role == Qt::EditRole) {
        text = value.toString().toStdString();
    } else {
        return false;
    }
    // SetText may refuse the value. In that case nothing is signalled or posted, and the refusal
    // reaches the window through Told when it carries a message.
    if (!Report(m_records.SetText(index.row(), index.column(), text))) {
        return false;
    }
    emit dataChanged(index, index);
    // A cell of a stored row is stored as soon as it is edited (a tick too, whichever row was
    // current), so nothing typed waits for the row to be left and is lost on a reread. A new row
    // waits for its other fields: it is stored when it is left or posted, and asked about before
    // anything would throw it away.
    if (!m_records.IsInserted(index.row())) {
        Post(index.row());
    }
    return true;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // An editable check-box column becomes user-checkable; any other editable column becomes
    // editable. A column never gets both flags.
    if (index.isValid() && m_records.IsEditable(index.column())) {
        flags |= m_records.ColumnKind(index.column()) == TColumnKind::CheckBox ? Qt::ItemIsUserCheckable
                                                                               : Qt::ItemIsEditable;
    }
    return flags;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display titles come from the record set; row numbers and other roles are
    // left to the base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return Q(m_records.ColumnTitle(section));
}

// Only the top level, with an invalid parent, has pages to fetch.
bool TDataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_records.CanReadMore();
}

void TDataSetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) {
        return;
    }
    auto page = m_records.ReadNextPage();
    // An empty page is still handed to AddPage, but without insert signals, since zero rows would
    // make a range whose last row lies before its first.
    if (page.empty()) {
        m_records.AddPage({});
        return;
    }
    // With 100 rows shown and a page of 50, rows 100 through 149 are announced.
    beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(page.size()) - 1);
    m_records.AddPage(std::move(page));
    endInsertRows();
}

}  // namespace admin

/*
 * Keeps one data set's rows in memory for a table browser: the current query wrapped as a
 * subquery, an optional equality filter, rows read page by page, and per-row modified and inserted
 * flags. Open reads the field names and first page; ReadNextPage and AddPage extend it. Edits
 * change only the in-memory row until Post runs the record rules and StoreRow writes it in a
 * transaction; Cancel reads it back, and Delete checks the rules first. The database is fetched
 * from the host on each use.
 */
#include "core/admin/RecordSet.h"

#include "core/AsciiText.h"
#include "core/DateText.h"
#include "core/SqliteTransaction.h"
#include "core/admin/PasswordCell.h"
#include "core/admin/QuestionnaireDeletion.h"
#include "core/admin/RecordRules.h"

namespace core::admin {

namespace {

// Keeps NULL apart from an empty string: a NULL cell becomes nullopt.
TRecordSet::TValue ValueAt(const TSqliteTable& table, int column) {
    return table.FieldIsNull(column) ? std::nullopt : std::optional(table.FieldAsString(column));
}

}  // namespace

// Starts on the definition's default query, with no parameters and no filter.
TRecordSet::TRecordSet(TRecordSetHost host, TDataSet dataSet)
    : m_host(std::move(host)), m_definition(admin::Definition(dataSet)), m_query(m_definition.defaultQuery) {}

// State is reset before reading, so a throw from GetTable leaves the set closed and empty; m_open
// turns true only after the first page is in.
void TRecordSet::Open() {
    m_open = false;
    m_rows.clear();
    m_readFromQuery = 0;
    m_allRead = true;
    // LIMIT 0 returns no rows but still yields the column names of the wrapped query.
    auto table = Db().Connection().GetTable(SelectText("*") + " LIMIT 0", SelectParams());
    m_fields.clear();
    for (int column = 0; column < table->ColumnCount(); ++column) {
        m_fields.push_back(table->ColumnName(column));
    }
    // Read at offset 0, since m_readFromQuery was just reset.
    TPage first = QueryPage();
    AddPage(std::move(first));
    m_open = true;
}

void TRecordSet::Close() {
    m_rows.clear();
    m_allRead = true;
    m_open = false;
}

// The filter is dropped before reading, so the new query shows unfiltered.
void TRecordSet::SetQuery(const std::string& sql, const SqlParams& params) {
    m_filterColumn.reset();
    m_query = sql;
    m_queryParams = params;
    Open();
}

// Whitespace-only text counts as empty; the search query gets the trimmed text as its only
// parameter.
void TRecordSet::Search(const std::string& text) {
    const std::string trimmed = Trim(text);
    if (!trimmed.empty()) {
        SetQuery(SearchQuery(m_definition.dataSet), {trimmed});
        return;
    }
    const std::string& empty = m_definition.browser.search.emptyQuery;
    // An empty emptyQuery in the definition falls back to the default query.
    SetQuery(empty.empty() ? m_definition.defaultQuery : empty);
}

// Replaces any earlier filter instead of combining with it; it lasts until ClearFilter or a new
// query.
void TRecordSet::SetFilter(const std::string& column, const std::string& value) {
    m_filterColumn = column;
    m_filterValue = value;
    Open();
}

void TRecordSet::ClearFilter() {
    if (m_filterColumn) {
        m_filterColumn.reset();
        Open();
    }
}

std::string TRecordSet::ApplyFilterAction(int currentRow, const std::string& caption) {
    const TFilterAction& filter = m_definition.browser.filter;
    if (filter.column.empty()) {
        return caption;
    }
    // A toggle: showing the first caption filters on "0" and returns the toggled caption, any
    // other caption filters on "1" and returns the first caption.
    if (!filter.toggledCaption.empty()) {
        const bool first = caption == filter.caption;
        SetFilter(filter.column, first ? "0" : "1");
        return first ? filter.toggledCaption : filter.caption;
    }
    // Otherwise filters on the current row's value; a blank value, an unknown row or an unknown
    // field leaves the filter as it was.
    const std::string value = FieldText(currentRow, filter.column);
    if (!Trim(value).empty()) {
        SetFilter(filter.column, value);
    }
    return caption;
}

// Every read wraps the current query, so filter, count, key list and paging all work on its
// columns; with a filter on Status this gives SELECT * FROM (q) WHERE Status = ?.
std::string TRecordSet::SelectText(const std::string& columns) const {
    std::string sql = "SELECT " + columns + " FROM (" + m_query + ")";
    if (m_filterColumn) {
        sql += " WHERE " + *m_filterColumn + " = ?";
    }
    return sql;
}

// Query parameters come first, then the filter value, matching the placeholder order of
// SelectText.
SqlParams TRecordSet::SelectParams() const {
    SqlParams params = m_queryParams;
    if (m_filterColumn) {
        params.emplace_back(m_filterValue);
    }
    return params;
}

// Asks the database, so rows not yet read are counted too.
std::int64_t TRecordSet::TotalRowCount() const {
    return Db().Connection().GetTableInt(SelectText("COUNT(*)"), SelectParams());
}

// Uses the definition's order, as QueryPage does, so the keys come in the browser's order.
std::vector<std::int64_t> TRecordSet::AllKeys() const {
    std::string sql = SelectText(m_definition.key);
    if (!m_definition.order.empty()) {
        sql += " ORDER BY " + m_definition.order;
    }
    auto table = Db().Connection().GetTable(sql, SelectParams());
    std::vector<std::int64_t> keys;
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        keys.push_back(table->FieldAsInteger(0));
    }
    return keys;
}

TRecordSet::TPage TRecordSet::QueryPage() const {
    std::string sql = SelectText("*");
    if (!m_definition.order.empty()) {
        sql += " ORDER BY " + m_definition.order;
    }
    // Only paged definitions get LIMIT and OFFSET, otherwise the whole result is one page; after
    // 200 rows have been read the next page is rows 200 to 299.
    if (m_definition.readsInPages) {
        sql += " LIMIT " + std::to_string(PageRows) + " OFFSET " + std::to_string(m_readFromQuery);
    }
    auto table = Db().Connection().GetTable(sql, SelectParams());
    TPage page;
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        TRow row;
        for (int column = 0; column < table->ColumnCount(); ++column) {
            row.values.push_back(ValueAt(*table, column));
        }
        page.push_back(std::move(row));
    }
    return page;
}

TRecordSet::TPage TRecordSet::ReadNextPage() {
    // Nothing is read when the set is closed or the last page was short.
    if (!CanReadMore()) {
        return {};
    }
    try {
        return QueryPage();
    } catch (const std::exception& error) {
        // Marking everything read stops the browser from asking again for pages of a query that
        // just failed.
        m_allRead = true;
        LogError(error);
        return {};
    }
}

void TRecordSet::AddPage(TPage page) {
    // The offset counts rows read from the query; inserted rows never add to it. A page shorter
    // than PageRows ends the reading: 100 rows leaves more to read, 37 do not.
    m_readFromQuery += static_cast<std::int64_t>(page.size());
    m_allRead = !m_definition.readsInPages || static_cast<int>(page.size()) < PageRows;
    for (auto& row : page) {
        m_rows.push_back(std::move(row));
    }
}

int TRecordSet::FieldIndex(const std::string& field) const {
    // ASCII case folding on both sides; the first matching field wins.
    const std::string folded = LowerAscii(field);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (LowerAscii(m_fields[i]) == folded) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string TRecordSet::FieldText(int row, const std::string& field) const {
    const int column = FieldIndex(field);
    // Checked so callers may pass -1 or an unknown name and get empty text.
    if (row < 0 || row >= RowCount() || column < 0) {
        return {};
    }
    return m_rows[row].values[column].value_or("");
}

TColumnKind TRecordSet::ColumnKind(int column) const {
    // The definition's column list decides the kind, matched without case; an unlisted field is
    // plain text.
    const std::string field = LowerAscii(FieldName(column));
    for (const auto& listed : m_definition.columns) {
        if (LowerAscii(listed.field) == field) {
            return listed.kind;
        }
    }
    return TColumnKind::Text;
}

std::string TRecordSet::ColumnTitle(int column) const {
    const std::string field = LowerAscii(FieldName(column));
    for (const auto& listed : m_definition.columns) {
        if (LowerAscii(listed.field) == field) {
            return listed.title;
        }
    }
    return FieldName(column);
}

bool TRecordSet::IsEditable(int column) const {
    // The key column is never editable, matching StoreRow, which never writes it.
    return !IsReadOnly() && LowerAscii(FieldName(column)) != LowerAscii(m_definition.key);
}

bool TRecordSet::IsTicked(int row, int column) const {
    // Only the trimmed text "1" counts as ticked; NULL and any other value do not. Out-of-range
    // indices throw through at().
    return Trim(Value(row, column).value_or("")) == "1";
}

int TRecordSet::InsertRow() {
    // One NULL per field, flagged modified so Post stores it even when nothing was typed; added at
    // the top without moving the read offset.
    TRow row;
    row.values.resize(m_fields.size());
    row.inserted = true;
    row.modified = true;
    m_rows.insert(m_rows.begin(), std::move(row));
    return 0;
}

bool TRecordSet::IsModified(int row) const {
    return row >= 0 && row < RowCount() && m_rows[row].modified;
}

bool TRecordSet::IsInserted(int row) const {
    return row >= 0 && row < RowCount() && m_rows[row].inserted;
}

TOutcome TRecordSet::SetText(int row, int column, const std::string& text) {
    // Out-of-range cells and read-only sets are refused without a message.
    if (IsReadOnly() || row < 0 || row >= RowCount() || column < 0 || column >= FieldCount()) {
        return {false};
    }
    std::string stored = text;
    // A password cell never holds the typed text: an empty entry returns not done with an empty
    // message and keeps the cell, a short one returns the refusal, anything else stores the hash.
    if (ColumnKind(column) == TColumnKind::Password) {
        TPasswordCellEdit edit;
        try {
            edit = EditPasswordCell(text);
        } catch (const std::exception& error) {
            return Failed(error);
        }
        if (!edit.stored) {
            return {false, MessageKind::Warning, edit.refusal};
        }
        stored = *edit.stored;
    }
    m_rows[row].values[column] = stored;
    m_rows[row].modified = true;
    return {};
}

TOutcome TRecordSet::Post(int rowIndex) {
    // Unmodified rows and read-only sets count as done without touching the database.
    if (!IsModified(rowIndex) || IsReadOnly()) {
        return {};
    }
    TRow& row = m_rows[rowIndex];
    // The rules see every field as text, NULL as empty; a new row's key is empty too.
    TRecordFields fields;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        fields[m_fields[i]] = row.values[i].value_or("");
    }
    const std::string refusal = TRecordRules::BeforePost(m_definition.dataSet, fields, NowText());
    // The defaults stay in the record even when it is refused.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // Only changed fields are written back, so untouched NULLs stay NULL instead of becoming
        // empty strings.
        if (fields[m_fields[i]] != row.values[i].value_or("")) {
            row.values[i] = fields[m_fields[i]];
        }
    }
    if (!refusal.empty()) {
        return {false, MessageKind::Warning, refusal};
    }
    try {
        StoreRow(row);
    } catch (const std::exception& error) {
        return Failed(error);
    }
    // Flags clear only after a successful store, so a failed write leaves the row pending for
    // another Post or a Cancel.
    row.modified = false;
    row.inserted = false;
    AfterChange();
    return {};
}

void TRecordSet::StoreRow(TRow& row) {
    const int keyColumn = FieldIndex(m_definition.key);
    SqlParams params;
    std::string columns;
    std::string placeholders;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (static_cast<int>(i) == keyColumn) {
            continue;
        }
        // Every field but the key is written: with fields ID, Title and Note and key ID, an insert
        // lists "Title, Note" with "?, ?", an update "Title = ?, Note = ?".
        columns += (columns.empty() ? "" : ", ") + m_fields[i] + (row.inserted ? "" : " = ?");
        placeholders += placeholders.empty() ? "?" : ", ?";
        // Empty text is stored as NULL, so a cleared cell and an unset field end the same.
        params.push_back(row.values[i] && !row.values[i]->empty() ? SqlValue(*row.values[i]) : SqlValue());
    }
    auto& connection = Db().Connection();
    TTransaction transaction(connection);
    if (row.inserted) {
        connection.Execute(
            "INSERT INTO " + m_definition.table + " (" + columns + ") VALUES (" + placeholders + ")", params);
        // The new key is read back before the commit so the row can later be updated or deleted by
        // key.
        row.values[keyColumn] = std::to_string(connection.LastInsertRowId());
    } else {
        // Appended last to match the WHERE placeholder after the SET list.
        params.emplace_back(row.values[keyColumn].value_or(""));
        connection.Execute(
            "UPDATE " + m_definition.table + " SET " + columns + " WHERE " + m_definition.key + " = ?",
            params);
    }
    // Reached only when the statement ran; an exception from Execute skips the commit.
    transaction.Commit();
}

TOutcome TRecordSet::Cancel(int rowIndex) {
    if (!IsModified(rowIndex)) {
        return {};
    }
    // A new row has nothing stored to go back to, so it is simply removed.
    if (m_rows[rowIndex].inserted) {
        RemoveRow(rowIndex);
        return {};
    }
    TRow& row = m_rows[rowIndex];
    try {
        auto table = Db().Connection().GetTable(
            "SELECT * FROM " + m_definition.table + " WHERE " + m_definition.key + " = ?",
            {FieldText(rowIndex, m_definition.key)});
        // Only a single match refreshes the values; when the row is gone from the table the edited
        // values remain, yet the modified flag still clears below.
        if (table->RowCount() == 1) {
            for (size_t i = 0; i < m_fields.size(); ++i) {
                // Matched by name, since the query's fields need not follow the table's column
                // order.
                row.values[i] = ValueAt(*table, table->FieldIndex(m_fields[i]));
            }
        }
    } catch (const std::exception& error) {
        return Failed(error);
    }
    row.modified = false;
    return {};
}

TOutcome TRecordSet::Delete(int rowIndex, const TConfirm& confirm) {
    if (rowIndex < 0 || rowIndex >= RowCount() || IsReadOnly()) {
        return {false};
    }
    // A new row has nothing stored; it only needs RemoveRow, so this counts as done.
    if (m_rows[rowIndex].inserted) {
        return {};
    }
    const std::string key = FieldText(rowIndex, m_definition.key);
    // The rules run first, so a refusal is shown before any confirmation question.
    const TDeleteCheck check = TRecordRules(Db()).BeforeDelete(m_definition.dataSet, key);
    if (!check.allowed) {
        return {false, MessageKind::Warning, check.message};
    }
    if (m_definition.deletesQuestionnaires && !key.empty()) {
        // A "no" or a failed questionnaire deletion returns not done with no message; that
        // deletion logs its own failure.
        if (!confirm(QuestionnaireDeleteQuestion) ||
            !TQuestionnaireDeletion(Db(), m_host.attachmentFolder).Delete(std::stoll(key))) {
            return {false};
        }
    } else {
        try {
            // Other data sets delete the single row by key in their own transaction.
            TTransaction transaction(Db().Connection());
            Db().Connection().Execute(
                "DELETE FROM " + m_definition.table + " WHERE " + m_definition.key + " = ?", {key});
            transaction.Commit();
        } catch (const std::exception& error) {
            return Failed(error);
        }
    }
    AfterChange();
    return {};
}

void TRecordSet::RemoveRow(int row) {
    if (row < 0 || row >= RowCount()) {
        return;
    }
    if (!m_rows[row].inserted) {
        --m_readFromQuery;  // the next page starts one row earlier
    }
    m_rows.erase(m_rows.begin() + row);
}

void TRecordSet::DeleteListed(const std::vector<std::int64_t>& keys, const TConfirm& confirm,
                              const std::function<void()>& step) {
    TListedRowDeletion rows(Db());
    TQuestionnaireDeletion questionnaires(Db(), m_host.attachmentFolder);
    // Outcomes per key are not looked at: skipped, refused or failed rows simply stay, and step
    // runs for every key, confirmed or not.
    for (const std::int64_t key : keys) {
        if (!m_definition.deletesQuestionnaires) {
            rows.Delete(m_definition.dataSet, key);
        } else if (confirm(QuestionnaireDeleteQuestionFor(key))) {
            questionnaires.Delete(key);
        }
        step();
    }
    // Lists are marked stale once after the loop, not per row.
    if (m_definition.marksListsStale) {
        m_host.markListsStale();
    }
}

void TRecordSet::AfterChange() {
    if (m_definition.marksListsStale) {
        m_host.markListsStale();
    }
}

void TRecordSet::LogError(const std::exception& error) const {
    try {
        Db().Log().Log(error.what());
    } catch (const std::exception&) {
        // No database to log into: the error itself says as much to whoever shows it.
    }
}

TOutcome TRecordSet::Failed(const std::exception& error) const {
    // Each failure is logged and returned as an error carrying the exception's text.
    LogError(error);
    return {false, MessageKind::Error, error.what()};
}

}  // namespace core::admin

#pragma once
// The rows of one data set as a table browser holds them: a query over the data set's table, read
// 100 rows at a time, narrowed by a search or a filter, edited in place and stored, cancelled or
// deleted through the record rules. Every action returns what came of it; the window says it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/AdminPrompt.h"
#include "core/SqliteDB.h"
#include "core/admin/ListedRowDeletion.h"
#include "core/admin/TableDefinitions.h"

namespace core::admin {

// The database object of the moment: maintenance replaces it, so the record set asks for it each
// time instead of keeping a reference. Throws when there is none.
using TDatabaseSource = std::function<TSqliteDB&()>;

// What a record set needs from the program around it.
struct TRecordSetHost {
    TDatabaseSource database;
    std::string attachmentFolder;  // "Web/Attachment/" of the program folder
    std::function<void()> markListsStale = [] {};
};

// What came of an action: done or not, and what to tell the administrator (nothing when empty).
struct TOutcome {
    bool done = true;
    MessageKind kind = MessageKind::Warning;
    std::string message{};
};

// A question to the administrator before a deletion goes ahead; true: go ahead.
using TConfirm = std::function<bool(const std::string& question)>;

class TRecordSet {
public:
    static constexpr int PageRows = 100;
    using TValue = std::optional<std::string>;
    struct TRow {
        std::vector<TValue> values;
        bool modified = false;
        bool inserted = false;
    };
    using TPage = std::vector<TRow>;

    TRecordSet(TRecordSetHost host, TDataSet dataSet);

    const TTableDefinition& Definition() const { return m_definition; }
    TSqliteDB& Db() const { return m_host.database(); }

    // Reads the fields and the first rows of the current query and filter; throws SqliteError
    // (closed then).
    void Open();
    void Close();
    bool IsOpen() const { return m_open; }

    // A query of the same table's columns, without order (the definition's order is added); the
    // filter goes off. Reads it; throws when it fails.
    void SetQuery(const std::string& sql, const SqlParams& params = {});
    void SetDefaultQuery() { SetQuery(m_definition.defaultQuery); }
    const std::string& QueryText() const { return m_query; }
    // "查找": the rows of which a search column contains the trimmed text; an empty text lists what
    // the definition says (the default query unless named otherwise).
    void Search(const std::string& text);
    // Keeps only the rows of the current query whose column equals the value.
    void SetFilter(const std::string& column, const std::string& value);
    void ClearFilter();
    bool Filtered() const { return m_filterColumn.has_value(); }
    // The browser's filter action, its caption showing `caption`: the toggle shows the rows whose
    // column is 0 (first caption) or 1, any other filter the rows with the current row's value (an
    // empty value changes nothing). Returns the caption to show next.
    std::string ApplyFilterAction(int currentRow, const std::string& caption);

    // Rows of the current query and filter, also those not read yet.
    std::int64_t TotalRowCount() const;
    // The keys of all those rows, in their order.
    std::vector<std::int64_t> AllKeys() const;

    // The next rows of the query, not yet added (an empty page when none are left, or when reading
    // failed: logged, and reading stops); AddPage adds them.
    bool CanReadMore() const { return m_open && !m_allRead; }
    TPage ReadNextPage();
    void AddPage(TPage page);

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    const std::string& FieldName(int column) const { return m_fields.at(column); }
    // The column of a field, its name compared without case; -1 when there is none.
    int FieldIndex(const std::string& field) const;
    const TValue& Value(int row, int column) const { return m_rows.at(row).values.at(column); }
    // The field's text in the row (empty for NULL, an unknown field or row).
    std::string FieldText(int row, const std::string& field) const;
    TColumnKind ColumnKind(int column) const;
    // The column's title in the definition, else the field's name.
    std::string ColumnTitle(int column) const;
    bool IsReadOnly() const { return !m_definition.editable; }
    // Not the key, and the data set is editable.
    bool IsEditable(int column) const;
    bool IsTicked(int row, int column) const;

    // A new empty row at the top, not stored until posted; returns its row (0).
    int InsertRow();
    bool IsModified(int row) const;
    bool IsInserted(int row) const;
    // Writes the text into the cell. A password cell stores the hash of what was typed: nothing
    // typed keeps the old one (not done, no message), a short one is refused.
    TOutcome SetText(int row, int column, const std::string& text);
    // Stores a new or changed row after the record rules; a refusal keeps the row's edits and the
    // defaults written. Not done when refused or failed (logged).
    TOutcome Post(int row);
    // Forgets the row's edits: a changed row is read again, a new row leaves the rows.
    TOutcome Cancel(int row);
    // The record rules, then the deletion (a questionnaire after `confirm`). The row stays in the
    // rows until RemoveRow; a new row is only to be removed.
    TOutcome Delete(int row, const TConfirm& confirm);
    void RemoveRow(int row);
    // "删除全部": deletes the rows with these keys one by one (each questionnaire after `confirm`),
    // calling `step` after each; throws when the database cannot be reached.
    void DeleteListed(const std::vector<std::int64_t>& keys, const TConfirm& confirm,
                      const std::function<void()>& step);

private:
    std::string SelectText(const std::string& columns) const;
    SqlParams SelectParams() const;
    TPage QueryPage() const;
    void StoreRow(TRow& row);
    void AfterChange();
    void LogError(const std::exception& error) const;
    TOutcome Failed(const std::exception& error) const;

    TRecordSetHost m_host;
    const TTableDefinition& m_definition;
    std::string m_query;
    SqlParams m_queryParams;
    std::optional<std::string> m_filterColumn;
    std::string m_filterValue;
    std::vector<std::string> m_fields;
    std::vector<TRow> m_rows;
    std::int64_t m_readFromQuery = 0;
    bool m_allRead = true;
    bool m_open = false;
};

}  // namespace core::admin

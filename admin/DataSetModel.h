#pragma once
// One data set of the table browsers: the rows of a query over one table, read 100 at a time as
// the grid scrolls, edited in place and stored through the record rules.

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/SqliteDB.h"
#include "core/admin/RecordRules.h"
#include "ui/MessageBox.h"

namespace admin {

struct TDataSetDefinition {
    std::optional<core::admin::TDataSet> rules;  // none: a read-only view
    std::string table;                           // the table edited, e.g. "User"
    std::string key;                             // its key column, e.g. "UserID"
    std::string defaultQuery;                    // the rows without order, e.g. "SELECT * FROM User"
    std::string order;                           // e.g. "UserID DESC"; empty: storage order
    bool readsInPages = true;                    // 100 rows at a time, else all at once
};

// The database object of the moment: maintenance replaces it, so windows ask for it each time
// instead of keeping a reference. Throws when there is none.
using TDatabaseSource = std::function<core::TSqliteDB&()>;

// What the model needs from the program around it.
struct TDataSetHost {
    TDatabaseSource database;
    ui::IMessageBox& messages;
    std::string attachmentFolder;  // "Web/Attachment/" of the program folder
    std::function<void()> markListsStale = [] {};

    core::TSqliteDB& Db() const { return database(); }
};

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageRows = 100;

    TDataSetModel(TDataSetHost host, TDataSetDefinition definition, QObject* parent = nullptr);

    // Reads the first rows of the current query; throws core::SqliteError.
    void Open();
    void Close();
    bool IsOpen() const { return m_open; }
    // Reads the current query and filter again from the start.
    void Refresh();

    // A query of the same table's columns, without order (the definition's order is added);
    // the filter goes off. Throws when the new query fails.
    void SetQuery(const std::string& sql, const core::SqlParams& params = {});
    void SetDefaultQuery() { SetQuery(m_definition.defaultQuery); }
    const std::string& QueryText() const { return m_query; }
    // Keeps only the rows of the current query whose column equals the value.
    void SetFilter(const std::string& column, const std::string& value);
    void ClearFilter();
    bool Filtered() const { return m_filterColumn.has_value(); }

    // Rows of the current query and filter, also those not read yet.
    std::int64_t TotalRowCount() const;
    // The keys of all those rows, in their order.
    std::vector<std::int64_t> AllKeys() const;

    int FieldIndex(const std::string& field) const;
    std::string FieldText(int row, const std::string& field) const;
    std::string ColumnField(int column) const { return m_fields.at(column); }
    const TDataSetDefinition& Definition() const { return m_definition; }
    bool IsReadOnly() const { return !m_definition.rules.has_value(); }

    void SetColumnTitle(const std::string& field, const std::string& title) {
        m_titles[FoldCase(field)] = title;
    }
    // The field is shown and edited as a check box (1 ticked, 0 not).
    void SetCheckBoxField(const std::string& field) { m_checkBoxFields.push_back(FoldCase(field)); }
    // The field holds password hashes: shown as a mask, edited as a new password (an empty edit keeps
    // the old one, a short one is refused with a message).
    void SetPasswordField(const std::string& field) { m_passwordFields.push_back(FoldCase(field)); }

    // A new empty row at the top, not stored until posted.
    int InsertRow();
    bool IsModified(int row) const;
    // Stores a new or changed row after the record rules; a refusal is shown and the row keeps
    // its edits (and the defaults written). False when refused or failed (the error is shown).
    bool Post(int row);
    // Forgets the edits of the row (a new row leaves the grid).
    void Cancel(int row);
    // The record rules, then the deletion; the row leaves the grid. False when refused.
    bool DeleteRowAt(int row);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct TRow {
        std::vector<std::optional<std::string>> values;
        bool modified = false;
        bool inserted = false;
    };

    static std::string FoldCase(const std::string& text);
    std::string SelectText(const char* columns) const;
    core::SqlParams SelectParams() const;
    void ReadFields();
    void ReadNextRows();
    void StoreRow(TRow& row);
    void AfterChange();

    TDataSetHost m_host;
    TDataSetDefinition m_definition;
    std::string m_query;
    core::SqlParams m_queryParams;
    std::optional<std::string> m_filterColumn;
    std::string m_filterValue;
    std::vector<std::string> m_fields;
    std::vector<TRow> m_rows;
    std::int64_t m_readFromQuery = 0;
    bool m_allRead = true;
    bool m_open = false;
    std::map<std::string, std::string> m_titles;
    std::vector<std::string> m_checkBoxFields;
    std::vector<std::string> m_passwordFields;
    bool IsField(const std::vector<std::string>& list, int column) const;
};

}  // namespace admin

#pragma once
// The grid's view of one record set: rows, titles, check boxes and the password mask for Qt's item
// views. The record set does the reading, storing and deleting; what comes of an action that the
// administrator should hear of is passed on through Told, for the window to show.

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/admin/RecordSet.h"

Q_DECLARE_METATYPE(core::admin::TOutcome)

namespace admin {

using core::admin::TDatabaseSource;
using TDataSetHost = core::admin::TRecordSetHost;

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TDataSetModel(TDataSetHost host, core::admin::TDataSet dataSet, QObject* parent = nullptr);

    const core::admin::TRecordSet& Records() const { return m_records; }
    const core::admin::TTableDefinition& Definition() const { return m_records.Definition(); }

    // Reads the first rows of the current query; throws core::SqliteError.
    void Open();
    void Close();
    bool IsOpen() const { return m_records.IsOpen(); }
    // Reads the current query and filter again from the start.
    void Refresh() { Open(); }
    // True when the database file changed since the rows were read (by this program, the service or
    // another program), so what the grid shows may be out of date.
    bool ChangedSinceRead() const;
    // The first row with edits not stored yet, or -1.
    int FirstModifiedRow() const;
    bool IsInserted(int row) const { return m_records.IsInserted(row); }
    // As the record set's; each reads the rows anew and throws when that fails.
    void SetQuery(const std::string& sql, const core::SqlParams& params = {});
    void SetDefaultQuery() { SetQuery(Definition().defaultQuery); }
    void Search(const std::string& text);
    void SetFilter(const std::string& column, const std::string& value);
    void ClearFilter();
    std::string ApplyFilterAction(int currentRow, const std::string& caption);

    std::int64_t TotalRowCount() const { return m_records.TotalRowCount(); }
    std::vector<std::int64_t> AllKeys() const { return m_records.AllKeys(); }
    int FieldIndex(const std::string& field) const { return m_records.FieldIndex(field); }
    std::string FieldText(int row, const std::string& field) const { return m_records.FieldText(row, field); }
    bool IsModified(int row) const { return m_records.IsModified(row); }

    int InsertRow();
    // False when refused or failed (the reason told).
    bool Post(int row);
    void Cancel(int row);
    bool DeleteRowAt(int row, const core::admin::TConfirm& confirm);
    // "删除全部" of the listed rows; the rows are read again by whoever asked.
    void DeleteListed(const std::vector<std::int64_t>& keys, const core::admin::TConfirm& confirm,
                      const std::function<void()>& step) {
        m_records.DeleteListed(keys, confirm, step);
    }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // An action was refused or failed with a message for the administrator.
    void Told(const core::admin::TOutcome& outcome);

private:
    // Runs a change that reads the rows anew inside a model reset.
    template <typename Change>
    void Reset(Change change);
    bool Report(const core::admin::TOutcome& outcome);
    void RowChanged(int row);

    core::admin::TRecordSet m_records;
    std::optional<core::TChangeStamp> m_readStamp;  // of the file when the rows were read
};

}  // namespace admin

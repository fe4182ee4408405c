#include "admin/DataSetModel.h"

#include <algorithm>

#include "core/AsciiText.h"
#include "core/DateText.h"
#include "core/admin/PasswordCell.h"
#include "core/admin/QuestionnaireDeletion.h"

namespace admin {

namespace {

using core::MessageKind;

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TDataSetModel::TDataSetModel(TDataSetHost host, TDataSetDefinition definition, QObject* parent)
    : QAbstractTableModel(parent),
      m_host(std::move(host)),
      m_definition(std::move(definition)),
      m_query(m_definition.defaultQuery) {}

void TDataSetModel::Open() {
    beginResetModel();
    m_open = false;
    m_rows.clear();
    m_readFromQuery = 0;
    m_allRead = false;
    try {
        ReadFields();
        ReadNextRows();
        m_open = true;
    } catch (...) {
        m_open = false;
        m_allRead = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

void TDataSetModel::Close() {
    beginResetModel();
    m_rows.clear();
    m_allRead = true;
    m_open = false;
    endResetModel();
}

void TDataSetModel::Refresh() {
    Open();
}

void TDataSetModel::SetQuery(const std::string& sql, const core::SqlParams& params) {
    m_filterColumn.reset();
    m_query = sql;
    m_queryParams = params;
    Open();
}

void TDataSetModel::SetFilter(const std::string& column, const std::string& value) {
    m_filterColumn = column;
    m_filterValue = value;
    Open();
}

void TDataSetModel::ClearFilter() {
    if (m_filterColumn) {
        m_filterColumn.reset();
        Open();
    }
}

std::string TDataSetModel::SelectText(const char* columns) const {
    std::string sql = std::string("SELECT ") + columns + " FROM (" + m_query + ")";
    if (m_filterColumn) {
        sql += " WHERE " + *m_filterColumn + " = ?";
    }
    return sql;
}

core::SqlParams TDataSetModel::SelectParams() const {
    core::SqlParams params = m_queryParams;
    if (m_filterColumn) {
        params.emplace_back(m_filterValue);
    }
    return params;
}

std::int64_t TDataSetModel::TotalRowCount() const {
    return m_host.Db().Connection().GetTableInt(SelectText("COUNT(*)"), SelectParams());
}

std::vector<std::int64_t> TDataSetModel::AllKeys() const {
    std::string sql = SelectText(m_definition.key.c_str());
    if (!m_definition.order.empty()) {
        sql += " ORDER BY " + m_definition.order;
    }
    auto table = m_host.Db().Connection().GetTable(sql, SelectParams());
    std::vector<std::int64_t> keys;
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        keys.push_back(table->FieldAsInteger(0));
    }
    return keys;
}

void TDataSetModel::ReadFields() {
    auto table = m_host.Db().Connection().GetTable(SelectText("*") + " LIMIT 0", SelectParams());
    m_fields.clear();
    for (int column = 0; column < table->ColumnCount(); ++column) {
        m_fields.push_back(table->ColumnName(column));
    }
}

void TDataSetModel::ReadNextRows() {
    std::string sql = SelectText("*");
    if (!m_definition.order.empty()) {
        sql += " ORDER BY " + m_definition.order;
    }
    if (m_definition.readsInPages) {
        sql += " LIMIT " + std::to_string(PageRows) + " OFFSET " + std::to_string(m_readFromQuery);
    }
    auto table = m_host.Db().Connection().GetTable(sql, SelectParams());
    std::vector<TRow> rows;
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        TRow row;
        for (int column = 0; column < table->ColumnCount(); ++column) {
            row.values.push_back(table->FieldIsNull(column) ? std::nullopt
                                                            : std::optional(table->FieldAsString(column)));
        }
        rows.push_back(std::move(row));
    }
    m_readFromQuery += static_cast<std::int64_t>(rows.size());
    m_allRead = !m_definition.readsInPages || static_cast<int>(rows.size()) < PageRows;
    if (rows.empty()) {
        return;
    }
    const bool reset = !m_open;
    if (!reset) {
        beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(rows.size()) - 1);
    }
    for (auto& row : rows) {
        m_rows.push_back(std::move(row));
    }
    if (!reset) {
        endInsertRows();
    }
}

int TDataSetModel::FieldIndex(const std::string& field) const {
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (FoldCase(m_fields[i]) == FoldCase(field)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string TDataSetModel::FoldCase(const std::string& text) {
    return core::LowerAscii(text);
}

std::string TDataSetModel::FieldText(int row, const std::string& field) const {
    const int column = FieldIndex(field);
    if (row < 0 || row >= rowCount() || column < 0) {
        return {};
    }
    return m_rows[row].values[column].value_or("");
}

int TDataSetModel::InsertRow() {
    beginInsertRows({}, 0, 0);
    TRow row;
    row.values.resize(m_fields.size());
    row.inserted = true;
    row.modified = true;
    m_rows.insert(m_rows.begin(), std::move(row));
    endInsertRows();
    return 0;
}

bool TDataSetModel::IsModified(int row) const {
    return row >= 0 && row < rowCount() && m_rows[row].modified;
}

bool TDataSetModel::Post(int rowIndex) {
    if (!IsModified(rowIndex) || IsReadOnly()) {
        return true;
    }
    TRow& row = m_rows[rowIndex];
    core::admin::TRecordFields fields;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        fields[m_fields[i]] = row.values[i].value_or("");
    }
    const std::string refusal =
        core::admin::TRecordRules::BeforePost(*m_definition.rules, fields, core::NowText());
    // The defaults stay in the record even when it is refused.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (fields[m_fields[i]] != row.values[i].value_or("")) {
            row.values[i] = fields[m_fields[i]];
        }
    }
    emit dataChanged(index(rowIndex, 0), index(rowIndex, columnCount() - 1));
    if (!refusal.empty()) {
        m_host.messages.Tell(MessageKind::Warning, refusal);
        return false;
    }
    try {
        StoreRow(row);
    } catch (const std::exception& error) {
        m_host.Db().Log().Log(error.what());
        m_host.messages.Tell(MessageKind::Error, error.what());
        return false;
    }
    row.modified = false;
    row.inserted = false;
    emit dataChanged(index(rowIndex, 0), index(rowIndex, columnCount() - 1));
    AfterChange();
    return true;
}

void TDataSetModel::StoreRow(TRow& row) {
    const int keyColumn = FieldIndex(m_definition.key);
    core::SqlParams params;
    std::string columns;
    std::string placeholders;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (static_cast<int>(i) == keyColumn) {
            continue;
        }
        columns += (columns.empty() ? "" : ", ") + m_fields[i] + (row.inserted ? "" : " = ?");
        placeholders += placeholders.empty() ? "?" : ", ?";
        params.push_back(row.values[i] && !row.values[i]->empty() ? core::SqlValue(*row.values[i])
                                                                  : core::SqlValue());
    }
    auto& connection = m_host.Db().Connection();
    core::TTransaction transaction(connection);
    if (row.inserted) {
        connection.Execute(
            "INSERT INTO " + m_definition.table + " (" + columns + ") VALUES (" + placeholders + ")", params);
        row.values[keyColumn] = std::to_string(connection.LastInsertRowId());
    } else {
        params.emplace_back(row.values[keyColumn].value_or(""));
        connection.Execute(
            "UPDATE " + m_definition.table + " SET " + columns + " WHERE " + m_definition.key + " = ?",
            params);
    }
    transaction.Commit();
}

void TDataSetModel::Cancel(int rowIndex) {
    if (!IsModified(rowIndex)) {
        return;
    }
    if (m_rows[rowIndex].inserted) {
        beginRemoveRows({}, rowIndex, rowIndex);
        m_rows.erase(m_rows.begin() + rowIndex);
        endRemoveRows();
        return;
    }
    const std::string key = FieldText(rowIndex, m_definition.key);
    auto table = m_host.Db().Connection().GetTable(
        "SELECT * FROM " + m_definition.table + " WHERE " + m_definition.key + " = ?", {key});
    TRow& row = m_rows[rowIndex];
    if (table->RowCount() == 1) {
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const int column = table->FieldIndex(m_fields[i]);
            row.values[i] =
                table->FieldIsNull(column) ? std::nullopt : std::optional(table->FieldAsString(column));
        }
    }
    row.modified = false;
    emit dataChanged(index(rowIndex, 0), index(rowIndex, columnCount() - 1));
}

bool TDataSetModel::DeleteRowAt(int rowIndex) {
    if (rowIndex < 0 || rowIndex >= rowCount() || IsReadOnly()) {
        return false;
    }
    if (m_rows[rowIndex].inserted) {
        Cancel(rowIndex);
        return true;
    }
    const std::string key = FieldText(rowIndex, m_definition.key);
    const auto dataSet = *m_definition.rules;
    const auto check = core::admin::TRecordRules(m_host.Db()).BeforeDelete(dataSet, key);
    if (!check.allowed) {
        m_host.messages.Tell(MessageKind::Warning, check.message);
        return false;
    }
    if (dataSet == core::admin::TDataSet::Questionnaire && !key.empty()) {
        if (!m_host.messages.Ask(MessageKind::Warning, core::admin::QuestionnaireDeleteQuestion)) {
            return false;
        }
        if (!core::admin::TQuestionnaireDeletion(m_host.Db(), m_host.attachmentFolder)
                 .Delete(std::stoll(key))) {
            return false;
        }
    } else {
        try {
            core::TTransaction transaction(m_host.Db().Connection());
            m_host.Db().Connection().Execute(
                "DELETE FROM " + m_definition.table + " WHERE " + m_definition.key + " = ?", {key});
            transaction.Commit();
        } catch (const std::exception& error) {
            m_host.Db().Log().Log(error.what());
            m_host.messages.Tell(MessageKind::Error, error.what());
            return false;
        }
    }
    beginRemoveRows({}, rowIndex, rowIndex);
    m_rows.erase(m_rows.begin() + rowIndex);
    --m_readFromQuery;
    endRemoveRows();
    AfterChange();
    return true;
}

void TDataSetModel::AfterChange() {
    if (m_definition.rules && core::admin::TRecordRules::MarksListsStale(*m_definition.rules)) {
        m_host.markListsStale();
    }
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

bool TDataSetModel::IsField(const std::vector<std::string>& list, int column) const {
    return std::find(list.begin(), list.end(), FoldCase(m_fields[column])) != list.end();
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const auto& value = m_rows[index.row()].values[index.column()];
    if (IsField(m_checkBoxFields, index.column())) {
        if (role == Qt::CheckStateRole) {
            return core::Trim(value.value_or("")) == "1" ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    }
    if (IsField(m_passwordFields, index.column())) {
        // The stored hash never reaches the screen; an edit starts from an empty box.
        return role == Qt::DisplayRole ? QVariant(Q(core::admin::PasswordCellMask(value))) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    return value ? QVariant(Q(*value)) : QVariant();
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || IsReadOnly()) {
        return false;
    }
    std::string text;
    if (role == Qt::CheckStateRole && IsField(m_checkBoxFields, index.column())) {
        text = value.toInt() == Qt::Checked ? "1" : "0";
    } else if (role == Qt::EditRole) {
        text = value.toString().toStdString();
    } else {
        return false;
    }
    if (IsField(m_passwordFields, index.column())) {
        core::admin::TPasswordCellEdit edit;
        try {
            edit = core::admin::EditPasswordCell(text);
        } catch (const std::exception& error) {
            m_host.Db().Log().Log(error.what());
            m_host.messages.Tell(MessageKind::Error, error.what());
            return false;
        }
        if (!edit.refusal.empty()) {
            m_host.messages.Tell(MessageKind::Warning, edit.refusal);
        }
        if (!edit.stored) {
            return false;
        }
        text = *edit.stored;
    }
    TRow& row = m_rows[index.row()];
    row.values[index.column()] = text;
    row.modified = true;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && !IsReadOnly() &&
        FoldCase(m_fields[index.column()]) != FoldCase(m_definition.key)) {
        flags |= IsField(m_checkBoxFields, index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return flags;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const auto title = m_titles.find(FoldCase(m_fields[section]));
    return Q(title != m_titles.end() ? title->second : m_fields[section]);
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_open && !m_allRead;
}

void TDataSetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) {
        return;
    }
    try {
        ReadNextRows();
    } catch (const std::exception& error) {
        m_allRead = true;
        m_host.Db().Log().Log(error.what());
    }
}

}  // namespace admin

#pragma once
// "删除全部" of a table browser deletes the listed rows one by one, each in its own transaction;
// the database's triggers take what hangs on a deleted row. Questionnaires go through
// TQuestionnaireDeletion instead, after a question per row.

#include <cstdint>

#include "core/SqliteDB.h"
#include "core/admin/RecordRules.h"

namespace core::admin {

enum class TRowDeletion { Deleted, Skipped, Failed };

class TListedRowDeletion {
public:
    explicit TListedRowDeletion(TSqliteDB& db) : m_db(db) {}

    // Deletes the row of this data set with this key. A row the table's delete rule refuses (a
    // topic with participants) is skipped, also when its dependants cannot be counted (logged).
    // A failing delete is logged.
    TRowDeletion Delete(TDataSet dataSet, std::int64_t key);

private:
    TSqliteDB& m_db;
};

}  // namespace core::admin

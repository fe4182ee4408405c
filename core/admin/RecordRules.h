#pragma once
// The rules every insert, edit and delete made through the table browsers passes: defaults
// filled in before a record is stored, required fields, and refusals of deletions that would
// leave dependent rows behind, as each table's definition states them.

#include <cstdint>
#include <map>
#include <string>

#include "core/SqliteDB.h"
#include "core/admin/TableDefinitions.h"

namespace core::admin {

// A record's fields as text, by field name; a missing field is empty.
using TRecordFields = std::map<std::string, std::string>;

inline constexpr const char* DeleteCheckFailed = "检查关联数据失败，未删除。";

struct TDeleteCheck {
    bool allowed = true;
    std::string message;  // the refusal, when not allowed
};

class TRecordRules {
public:
    explicit TRecordRules(TSqliteDB& db) : m_db(db) {}

    // Fills the empty defaulted fields (kept even when the record is refused), then tests the
    // required fields. Returns the refusal message, empty when the record may be stored.
    // `now` is the current time as "yyyy-mm-dd hh:nn:ss".
    static std::string BeforePost(TDataSet dataSet, TRecordFields& record, const std::string& now);

    // Whether the row with this key may be deleted. An empty key is not tested. A count that
    // cannot be read refuses the deletion (logged): a deletion must not leave dependent rows.
    TDeleteCheck BeforeDelete(TDataSet dataSet, const std::string& key);

private:
    TSqliteDB& m_db;
};

}  // namespace core::admin

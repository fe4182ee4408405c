#include "core/admin/ListedRowDeletion.h"

namespace core::admin {

TRowDeletion TListedRowDeletion::Delete(TDataSet dataSet, std::int64_t key) {
    if (dataSet == TDataSet::Topic) {
        try {
            if (m_db.Connection().GetTableInt("SELECT COUNT(*) FROM JoinUser WHERE TopicID = ?", {key}) > 0) {
                return TRowDeletion::Skipped;
            }
        } catch (const std::exception& error) {
            m_db.Log().Log(error.what());
            return TRowDeletion::Skipped;
        }
    }
    const std::string table = TRecordRules::TableName(dataSet);
    const bool deleted = m_db.ExecInTransaction(
        "DELETE FROM " + table + " WHERE " + TRecordRules::KeyColumn(dataSet) + " = ?", {key});
    return deleted ? TRowDeletion::Deleted : TRowDeletion::Failed;
}

}  // namespace core::admin

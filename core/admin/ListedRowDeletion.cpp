/*
 * Deletes one listed row: the data set's delete rule is asked first, then one DELETE on the
 * definition's table and key runs.
 */
#include "core/admin/ListedRowDeletion.h"

namespace core::admin {

TRowDeletion TListedRowDeletion::Delete(TDataSet dataSet, std::int64_t key) {
    // The rule gets the key as text; a refusal or an uncountable dependant gives Skipped, not
    // Failed.
    if (!TRecordRules(m_db).BeforeDelete(dataSet, std::to_string(key)).allowed) {
        return TRowDeletion::Skipped;
    }
    const TTableDefinition& definition = Definition(dataSet);
    const bool deleted = m_db.ExecInTransaction(
        "DELETE FROM " + definition.table + " WHERE " + definition.key + " = ?", {key});
    return deleted ? TRowDeletion::Deleted : TRowDeletion::Failed;
}

}  // namespace core::admin

#include "core/admin/RecordRules.h"

#include <utility>
#include <vector>

#include "core/AsciiText.h"
#include "core/UserAccountRules.h"
#include "core/authoring/TopicStore.h"

namespace core::admin {

namespace {

bool IsEmpty(const TRecordFields& record, const std::string& field) {
    const auto found = record.find(field);
    return found == record.end() || Trim(found->second).empty();
}

}  // namespace

std::string TRecordRules::BeforePost(TDataSet dataSet, TRecordFields& record, const std::string& now) {
    const TPostRule& rule = Definition(dataSet).post;
    for (const auto& [field, value] : rule.defaults) {
        if (IsEmpty(record, field)) {
            record[field] = value == NowDefault ? now : value;
        }
    }
    for (const auto& field : rule.required) {
        if (IsEmpty(record, field)) {
            return rule.refusal;
        }
    }
    if (dataSet == TDataSet::User) {
        // A cell is no back door for a text the registration form and the user import refuse.
        for (const auto& [field, value] : record) {
            if (const std::string fault = UserFieldLengthFault(field, value); !fault.empty()) {
                return fault + "。";
            }
        }
    }
    if (rule.checksSchedule) {
        // The check the publishing window and the topic editor run: a browser cell is no back door
        // for a time the web cannot read or an end before the start.
        std::string start = record["StartDate"];
        std::string end = record["EndDate"];
        if (const auto refused = authoring::CheckSchedule(start, end)) {
            return *refused;
        }
        record["StartDate"] = start;
        record["EndDate"] = end;
    }
    return {};
}

TDeleteCheck TRecordRules::BeforeDelete(TDataSet dataSet, const std::string& key) {
    const TDeleteRule& rule = Definition(dataSet).deleteRule;
    if (Trim(key).empty() || rule.countSql.empty()) {
        return {};
    }
    try {
        if (m_db.Connection().GetTableInt(rule.countSql, {Trim(key)}) > 0) {
            return {false, rule.refusal};
        }
    } catch (const std::exception& error) {
        m_db.Log().Log(error.what());
        return {false, DeleteCheckFailed};
    }
    return {};
}

}  // namespace core::admin

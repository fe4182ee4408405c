#include "core/admin/RecordRules.h"

#include <utility>
#include <vector>

#include "core/AsciiText.h"

namespace core::admin {

namespace {

struct TPostRule {
    TDataSet dataSet;
    // Field and its default; "now" stands for the current time.
    std::vector<std::pair<const char*, const char*>> defaults;
    std::vector<const char*> required;
    const char* refusal;
};

constexpr const char* Now = "now";

const std::vector<TPostRule>& PostRules() {
    static const std::vector<TPostRule> rules = {
        {TDataSet::User, {{"Permission", "1"}, {"CreateDate", Now}}, {"Username"}, "用户名不能为空。"},
        {TDataSet::TopicType, {}, {"Name"}, "问卷类型不能为空。"},
        {TDataSet::QuestionType, {}, {"Name"}, "问题类型不能为空。"},
        {TDataSet::AttachmentType, {}, {"Name"}, "附件类型不能为空。"},
        {TDataSet::DBVersion,
         {{"UpdateDate", Now}},
         {"Name", "MainVersion", "SubVersion"},
         "数据库名称、主版本号、子版本号不能为空。"},
        {TDataSet::UserEvaluation,
         {{"Score", "0"}, {"CreateDate", Now}},
         {"JoinUserID"},
         "参加用户不能为空。"},
        {TDataSet::Question,
         {{"SpecialAnswer", "0"}, {"MNo", "0"}, {"Required", "0"}, {"MaxChoiceCount", "0"}, {"Score", "0"}},
         {"QuestionnaireID", "QuestionTypeID", "Title", "SNo"},
         "问卷原型、题型、标题、题号不能为空。"},
        {TDataSet::Topic,
         {{"Active", "0"},
          {"CanRepost", "0"},
          {"MarkByHand", "0"},
          {"TopicGroupID", "0"},
          {"CreateDate", Now}},
         {"TopicTypeID", "QuestionnaireID", "Title"},
         "问卷类型、原型、标题不能为空。"},
        {TDataSet::JoinUser, {}, {"TopicID", "UserID"}, "参加问卷、用户不能为空。"},
        {TDataSet::Questionnaire,
         {{"CreateDate", Now}, {"Score", "0"}},
         {"CategoryID", "Title"},
         "类别、标题不能为空。"},
    };
    return rules;
}

struct TDeleteRule {
    TDataSet dataSet;
    const char* countSql;
    const char* refusal;
};

const std::vector<TDeleteRule>& DeleteRules() {
    static const std::vector<TDeleteRule> rules = {
        {TDataSet::TopicType, "SELECT COUNT(*) FROM Topic WHERE TopicTypeID = ?", "请先删除该类型下的问卷。"},
        {TDataSet::AttachmentType, "SELECT COUNT(*) FROM Attachment WHERE AttachmentTypeID = ?",
         "请先删除该类型下的附件。"},
        {TDataSet::QuestionType, "SELECT COUNT(*) FROM Question WHERE QuestionTypeID = ?",
         "请先删除该题型下的问题。"},
        // The participants carry the evaluations.
        {TDataSet::Topic, "SELECT COUNT(*) FROM JoinUser WHERE TopicID = ?",
         "请先删除该问卷下的参加用户及其评价。"},
    };
    return rules;
}

bool IsEmpty(const TRecordFields& record, const char* field) {
    const auto found = record.find(field);
    return found == record.end() || Trim(found->second).empty();
}

}  // namespace

std::string TRecordRules::BeforePost(TDataSet dataSet, TRecordFields& record, const std::string& now) {
    for (const auto& rule : PostRules()) {
        if (rule.dataSet != dataSet) {
            continue;
        }
        for (const auto& [field, value] : rule.defaults) {
            if (IsEmpty(record, field)) {
                record[field] = std::string(value) == Now ? now : value;
            }
        }
        for (const char* field : rule.required) {
            if (IsEmpty(record, field)) {
                return rule.refusal;
            }
        }
    }
    return {};
}

TDeleteCheck TRecordRules::BeforeDelete(TDataSet dataSet, const std::string& key) {
    if (Trim(key).empty()) {
        return {};
    }
    for (const auto& rule : DeleteRules()) {
        if (rule.dataSet != dataSet) {
            continue;
        }
        try {
            if (m_db.Connection().GetTableInt(rule.countSql, {Trim(key)}) > 0) {
                return {false, rule.refusal};
            }
        } catch (const std::exception& error) {
            m_db.Log().Log(error.what());
            return {false, DeleteCheckFailed};
        }
    }
    return {};
}

bool TRecordRules::MarksListsStale(TDataSet dataSet) {
    return dataSet == TDataSet::Topic || dataSet == TDataSet::Questionnaire;
}

std::string TRecordRules::TableName(TDataSet dataSet) {
    switch (dataSet) {
        case TDataSet::User:
            return "User";
        case TDataSet::JoinUser:
            return "JoinUser";
        case TDataSet::UserEvaluation:
            return "UserEvaluation";
        case TDataSet::Question:
            return "Question";
        case TDataSet::Questionnaire:
            return "Questionnaire";
        case TDataSet::Topic:
            return "Topic";
        case TDataSet::TopicType:
            return "TopicType";
        case TDataSet::QuestionType:
            return "QuestionType";
        case TDataSet::AttachmentType:
            return "AttachmentType";
        case TDataSet::DBVersion:
            return "DBVersion";
    }
    return {};
}

std::string TRecordRules::KeyColumn(TDataSet dataSet) {
    return TableName(dataSet) + "ID";
}

}  // namespace core::admin

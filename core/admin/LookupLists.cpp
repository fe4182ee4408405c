/*
 * Holds the fixed SQL and column titles of each drop-down lookup list and reads a list into rows
 * of text. LookupList picks an entry by the enum's position, and ReadLookup runs that entry's
 * query and turns every value into a string, converting the user lists' typed text for display.
 */
#include "core/admin/LookupLists.h"

#include "core/Gbk.h"

namespace core::admin {

const TLookupList& LookupList(TLookup lookup) {
    // Entries follow the order of TLookup's members, and each titles vector has one title per
    // selected column; a new lookup needs its entry at the same position as its enum member.
    static const TLookupList lists[] = {
        {"SELECT TopicID, Title FROM Topic ORDER BY TopicID DESC", {"ID", "标题"}},
        {"SELECT UserID, Username, ID, Name, Nickname FROM User ORDER BY UserID DESC",
         {"ID", "用户名", "编号", "姓名", "昵称"}},
        // Only participants whose user, topic and the topic's questionnaire all exist.
        {"SELECT j.JoinUserID, j.UserID, u.Username, j.TopicID, q.Title FROM JoinUser j "
         "JOIN User u ON u.UserID = j.UserID JOIN Topic t ON t.TopicID = j.TopicID "
         "JOIN Questionnaire q ON q.QuestionnaireID = t.QuestionnaireID ORDER BY j.JoinUserID DESC",
         {"ID", "用户ID", "用户名", "主题ID", "Title"}},
        {"SELECT QuestionnaireID, Title FROM Questionnaire ORDER BY QuestionnaireID DESC",
         {"QuestionnaireID", "Title"}},
        {"SELECT QuestionTypeID, Name FROM QuestionType", {"ID", "文件类别"}},
        {"SELECT CategoryID, Name FROM Category", {"ID", "类别"}},
        {"SELECT TopicTypeID, Name FROM TopicType", {"ID", "问卷类别"}},
    };
    // Indexes by the enum's underlying value, so the array order alone ties a lookup to its query.
    return lists[static_cast<int>(lookup)];
}

std::vector<std::vector<std::string>> ReadLookup(TSqliteDB& db, TLookup lookup) {
    auto table = db.Connection().GetTable(LookupList(lookup).sql);
    // The users' names and fields are text people typed: shown as typed, not as stored.
    const bool typedText = lookup == TLookup::User || lookup == TLookup::JoinUser;
    std::vector<std::vector<std::string>> rows;
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        std::vector<std::string> texts;
        for (int column = 0; column < table->ColumnCount(); ++column) {
            const std::string text =
                table->FieldIsNull(column) ? std::string() : table->FieldAsString(column);
            texts.push_back(typedText ? StoredTextToPlain(text) : text);
        }
        rows.push_back(std::move(texts));
    }
    return rows;
}

}  // namespace core::admin

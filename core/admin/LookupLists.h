#pragma once
// The lists a table browser's drop-down column offers: the key written into the field first, then
// the columns that help the administrator pick a row, newest first where the list is long.

#include <string>
#include <vector>

#include "core/SqliteDB.h"

namespace core::admin {

enum class TLookup { Topic, User, JoinUser, Questionnaire, QuestionType, Category, TopicType };

struct TLookupList {
    std::string sql;                  // first column: the key
    std::vector<std::string> titles;  // one per column of the list
};

const TLookupList& LookupList(TLookup lookup);

// The list's rows, every value as text (empty for NULL); throws SqliteError.
std::vector<std::vector<std::string>> ReadLookup(TSqliteDB& db, TLookup lookup);

}  // namespace core::admin

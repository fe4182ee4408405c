#pragma once
// Deleting a questionnaire with everything that hangs on it: the row (the database's triggers
// take its questions, parts and topics, and with each topic its participants and evaluations),
// then the attachment rows and files named after it.

#include <cstdint>
#include <string>

#include "core/SqliteDB.h"

namespace core::admin {

inline constexpr const char* QuestionnaireDeleteQuestion = "删除问卷将同时删除所有相关数据，是否继续？";
// The question asked for each questionnaire when a whole list is deleted.
std::string QuestionnaireDeleteQuestionFor(std::int64_t questionnaireId);

class TQuestionnaireDeletion {
public:
    // attachmentFolder: the program's "Web/Attachment/", ending in "/".
    TQuestionnaireDeletion(TSqliteDB& db, std::string attachmentFolder)
        : m_db(db), m_attachmentFolder(std::move(attachmentFolder)) {}

    // False (logged) when the row could not be deleted; no attachment is touched then.
    // Otherwise the attachment rows whose FilePath contains kind_N_ (kinds Questionnaire,
    // Question, Topic) and, for each kind whose rows went, the files kind_N_* of its folder.
    bool Delete(std::int64_t questionnaireId);

private:
    TSqliteDB& m_db;
    std::string m_attachmentFolder;
};

}  // namespace core::admin

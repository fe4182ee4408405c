#pragma once
// Deleting a questionnaire or a topic with everything that hangs on it: the row (the database's
// triggers take a questionnaire's questions, parts and topics, and with each topic its participants
// and evaluations), then the attachment rows and files named after it.

#include <cstdint>
#include <functional>
#include <string>

#include "core/SqliteDB.h"

namespace core::admin {

inline constexpr const char* QuestionnaireDeleteQuestion = "删除问卷将同时删除所有相关数据，是否继续？";
// The question asked for each questionnaire when a whole list is deleted.
std::string QuestionnaireDeleteQuestionFor(std::int64_t questionnaireId);

// What a window showing progress hears: once when the row is gone (before any attachment), then
// once after each kind of attachment. Either may be empty.
struct TDeletionSteps {
    std::function<void()> rowDeleted;
    std::function<void()> kindDone;
};

class TQuestionnaireDeletion {
public:
    // attachmentFolder: the program's "Web/Attachment/", ending in "/".
    TQuestionnaireDeletion(TSqliteDB& db, std::string attachmentFolder)
        : m_db(db), m_attachmentFolder(std::move(attachmentFolder)) {}

    // False (logged) when the row could not be deleted; no attachment is touched then.
    // Otherwise the attachment rows whose FilePath contains kind_N_ (kinds Questionnaire,
    // Question, Topic) and, for each kind whose rows went, the files kind_N_* of its folder.
    bool Delete(std::int64_t questionnaireId, const TDeletionSteps& steps = {});

    // The QuestionnaireID of a topic as text, empty when there is no such topic (or it cannot be read,
    // logged).
    std::string TopicQuestionnaire(std::int64_t topicId);
    // As Delete, for a Topic row and its attachments Topic_Q_T_ (one kind).
    bool DeleteTopic(std::int64_t topicId, const std::string& questionnaireId,
                     const TDeletionSteps& steps = {});

private:
    // Rows first: a file whose row is gone is only litter, a row whose file is gone is a broken picture.
    void DeleteAttachments(const std::string& kind, const std::string& prefix, const TDeletionSteps& steps);

    TSqliteDB& m_db;
    std::string m_attachmentFolder;
};

}  // namespace core::admin

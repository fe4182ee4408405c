#pragma once
// Publishing a questionnaire as a topic and changing a topic: what the publishing and topic
// windows and the command line's --publish write. Failures throw (SqliteError, AttachmentError);
// a failed publish leaves no row behind.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/SqliteConnection.h"
#include "core/authoring/AttachmentStore.h"

namespace core::authoring {

struct TTopicRecord {
    std::int64_t questionnaireId = 0;
    std::int64_t topicTypeId = 1;
    std::string title;
    std::string note;
    std::string evaluation;
    std::string introImage;  // relative to Web/, "/" separators; empty: the built-in picture
    bool active = true;
    bool canRepost = false;
    bool markByHand = false;
    // When the topic opens and closes on the web, "yyyy-mm-dd hh:nn:ss"; empty: no limit.
    std::string startDate;
    std::string endDate;
};

// An opening and closing time as typed: blanks trimmed, a date alone taken as its midnight. The
// message (Chinese, for the windows and the command line) when one is not a date and time, lies
// outside FirstScheduleTime..LastScheduleTime (core/DateText.h), or the end is not after the start;
// nothing when both are fine.
std::optional<std::string> CheckSchedule(std::string& startDate, std::string& endDate);

// Files the publishing window inserted before the topic existed (topic id "0").
struct TPendingTopicFiles {
    std::vector<std::string> attachments;
    std::string introImage;
};

class TTopicStore {
public:
    TTopicStore(TSqliteConnection& connection, TAttachmentStore& attachments)
        : m_connection(connection), m_attachments(attachments) {}

    // The questionnaire's title; nothing when there is no such questionnaire.
    std::optional<std::string> QuestionnaireTitle(std::int64_t questionnaireId);

    // Inserts the Topic row and returns its TopicID. An empty (trimmed) title takes the
    // questionnaire's title; the note is trimmed. Pending files move to the topic's prefix (or are
    // removed when the note no longer refers to them). Throws when the questionnaire does not exist
    // or the insert fails; nothing is stored then.
    std::int64_t Publish(TTopicRecord topic, const std::string& now, TPendingTopicFiles pending = {});

    std::optional<TTopicRecord> Load(std::int64_t topicId);
    // Type, flags, trimmed title, note and remark as given, CreateDate; false when no row has the id.
    // With introImage (a path below Web/, or empty for none) IntroImage is written in the same
    // transaction, and the picture it replaces goes when it was the topic's own attachment.
    bool Save(std::int64_t topicId, const TTopicRecord& topic, const std::string& now,
              const std::optional<std::string>& introImage = std::nullopt);

private:
    void RemoveOwnImage(const std::string& introImage, const std::string& prefix);

    TSqliteConnection& m_connection;
    TAttachmentStore& m_attachments;
};

}  // namespace core::authoring

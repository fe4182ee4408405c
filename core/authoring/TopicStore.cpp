/*
 * Reads and writes Topic rows together with the topic's attachment files. Publish inserts a row in
 * an immediate transaction, then moves the files inserted under the placeholder topic id "0" to
 * the new topic's prefix and rewrites the note's paths to match. If anything throws, Publish
 * undoes those moves. Save updates a row and, when a picture is given, writes IntroImage and
 * removes the replaced file only after commit. CheckSchedule checks and normalizes the opening and
 * closing texts, which ScheduleValue then stores, or turns into NULL when blank.
 */
#include "core/authoring/TopicStore.h"

#include <ctime>

#include "core/AsciiText.h"
#include "core/DateText.h"
#include "core/SqliteTransaction.h"

namespace core::authoring {

namespace {

// The owner whose prefix the topic's attachment file names carry; the editor's Owner builds the
// same triple.
TAttachmentOwner TopicOwner(std::int64_t questionnaireId, std::int64_t topicId) {
    return {OwnerKind::Topic, std::to_string(topicId), std::to_string(questionnaireId)};
}

// The text after the last '/'. With no '/' rfind gives npos, and npos + 1 wraps to 0, so the whole
// path comes back.
std::string FileName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

// Publish uses this inside its transaction both to check that the questionnaire exists and to get
// the fallback title.
std::optional<std::string> TTopicStore::QuestionnaireTitle(std::int64_t questionnaireId) {
    auto row = m_connection.GetTable("SELECT Title FROM Questionnaire WHERE QuestionnaireID = ?;",
                                     {questionnaireId});
    if (row->Eof()) {
        return std::nullopt;
    }
    return row->FieldAsString(0);
}

namespace {

// No limit is stored as NULL, as the column held before schedules were used.
SqlValue ScheduleValue(const std::string& date) {
    const std::string trimmed = Trim(date);
    return trimmed.empty() ? SqlValue{} : SqlValue{trimmed};
}

enum class ScheduleReading { Read, Unreadable, OutOfRange };

// The moment of "yyyy-mm-dd[ hh:nn:ss]" in local time, and the text in the stored form.
ScheduleReading ScheduleMoment(std::string& text, std::time_t& moment) {
    // Both arguments are outputs. The caller's text is trimmed and, when it parses, rewritten in
    // FormatDateTime's form, so the normalized text is what gets stored. A moment of 0 marks an
    // empty text.
    text = Trim(text);
    moment = 0;
    if (text.empty()) {
        return ScheduleReading::Read;
    }
    std::tm parts{};
    try {
        parts = ParseDateTime(text);
    } catch (const std::exception&) {
        return ScheduleReading::Unreadable;
    }
    // The range is checked before mktime, so out-of-range times never reach the conversion.
    if (!InScheduleRange(parts)) {
        return ScheduleReading::OutOfRange;
    }
    text = FormatDateTime(parts);
    // With tm_isdst set to -1, mktime decides whether daylight saving applies at that local time
    // instead of assuming either way.
    parts.tm_isdst = -1;
    // mktime yields -1 when it cannot represent the time. The clamp below maps that, like any
    // value not above 0, to 1, because 0 means no limit to CheckSchedule.
    moment = std::mktime(&parts);
    // 1970-01-01 00:00:00 east of Greenwich is before the epoch; it still counts as a limit.
    moment = moment > 0 ? moment : 1;
    return ScheduleReading::Read;
}

std::optional<std::string> ScheduleRefusal(const char* which, const std::string& text,
                                           ScheduleReading reading) {
    // `which` is the field's label, and the message quotes the trimmed text.
    switch (reading) {
        case ScheduleReading::Read:
            return std::nullopt;
        case ScheduleReading::Unreadable:
            return std::string(which) + "“" + text + "”不是有效的时间（yyyy-mm-dd hh:nn:ss）";
        case ScheduleReading::OutOfRange:
            return std::string(which) + "“" + text + "”不在 " + FirstScheduleTime + " 到 " +
                   LastScheduleTime + " 之间";
    }
    // Reached only for a value outside the three enumerators; it keeps every path returning.
    return std::nullopt;
}

}  // namespace

// The start is checked before the end, so when both are bad only the start's message comes back.
// The order test applies only when both moments are nonzero, so an open-ended schedule is never
// refused for order, while equal times are refused.
std::optional<std::string> CheckSchedule(std::string& startDate, std::string& endDate) {
    std::time_t start = 0;
    if (auto refused = ScheduleRefusal("开始时间", startDate, ScheduleMoment(startDate, start))) {
        return refused;
    }
    std::time_t end = 0;
    if (auto refused = ScheduleRefusal("结束时间", endDate, ScheduleMoment(endDate, end))) {
        return refused;
    }
    if (start != 0 && end != 0 && end <= start) {
        return std::string("结束时间必须晚于开始时间");
    }
    return std::nullopt;
}

std::int64_t TTopicStore::Publish(TTopicRecord topic, const std::string& now, TPendingTopicFiles pending) {
    // An immediate transaction takes the write lock at once, so the existence check and the insert
    // see the same questionnaire.
    TTransaction transaction(m_connection, TransactionMode::Immediate);
    const std::optional<std::string> questionnaireTitle = QuestionnaireTitle(topic.questionnaireId);
    if (!questionnaireTitle) {
        throw SqliteError("Questionnaire " + std::to_string(topic.questionnaireId) + " does not exist");
    }
    // Trimming comes before the fallback, so a title of only blanks takes the questionnaire's
    // title.
    topic.title = Trim(topic.title);
    if (topic.title.empty()) {
        topic.title = *questionnaireTitle;
    }
    topic.note = Trim(topic.note);
    // IntroImage is inserted empty and TopicGroupID as 0. A picture reaches the row only through
    // the UPDATE below, after its file has moved.
    m_connection.Execute(
        "INSERT INTO Topic (TopicGroupID, TopicTypeID, QuestionnaireID, Title, IntroImage, Note, CanRepost, "
        "MarkByHand, Active, CreateDate, StartDate, EndDate) VALUES (0, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?);",
        {topic.topicTypeId, topic.questionnaireId, topic.title, topic.note,
         std::int64_t{topic.canRepost ? 1 : 0}, std::int64_t{topic.markByHand ? 1 : 0},
         std::int64_t{topic.active ? 1 : 0}, now, ScheduleValue(topic.startDate),
         ScheduleValue(topic.endDate)});
    // Read straight after the insert on the same connection, this is the new TopicID that the new
    // prefix needs.
    const std::int64_t topicId = m_connection.LastInsertRowId();

    // Files inserted before the topic existed carry this placeholder prefix in their names, which
    // is how files of this publish are told apart.
    const std::string oldPrefix =
        AttachmentPrefix({OwnerKind::Topic, "0", std::to_string(topic.questionnaireId)});
    const std::string newPrefix = AttachmentPrefix(TopicOwner(topic.questionnaireId, topicId));
    // Pairs of (new path, old path) in move order, so a failure can put each file back.
    std::vector<std::pair<std::string, std::string>> moved;
    std::vector<std::string> unused;
    try {
        for (const std::string& path : pending.attachments) {
            // A file moves only when the note still names it and its name has the placeholder
            // prefix. Any other file is removed after the commit.
            if (topic.note.find(path) == std::string::npos || FileName(path).rfind(oldPrefix, 0) != 0) {
                unused.push_back(path);
                continue;
            }
            const std::string newPath = m_attachments.Rehome(path, oldPrefix, newPrefix);
            moved.emplace_back(newPath, path);
            // Every occurrence is replaced, so the note points at the moved file wherever it names
            // it.
            ReplaceAll(topic.note, path, newPath);
        }
        // The picture moves when it has the placeholder prefix; the note is not consulted for it.
        if (!pending.introImage.empty() && FileName(pending.introImage).rfind(oldPrefix, 0) == 0) {
            const std::string newPath = m_attachments.Rehome(pending.introImage, oldPrefix, newPrefix);
            moved.emplace_back(newPath, pending.introImage);
            topic.introImage = newPath;
        }
        // Skipped when no path changed; otherwise the note and IntroImage are rewritten in one
        // statement.
        if (!moved.empty()) {
            m_connection.Execute("UPDATE Topic SET Note = ?, IntroImage = ? WHERE TopicID = ?;",
                                 {topic.note, topic.introImage, topicId});
        }
        transaction.Commit();
    } catch (...) {
        // Moves are undone newest first and the transaction is left uncommitted, so files and rows
        // end as before; the exception then propagates.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            m_attachments.UndoRehome(it->first, it->second);
        }
        throw;
    }
    // Removal waits until after the commit, so a failed publish never deletes these files.
    for (const std::string& path : unused) {
        m_attachments.Remove(path);
    }
    return topicId;
}

// Columns are read by position in SELECT order; a flag counts as true only when stored as exactly
// 1.
std::optional<TTopicRecord> TTopicStore::Load(std::int64_t topicId) {
    auto row = m_connection.GetTable(
        "SELECT QuestionnaireID, TopicTypeID, Title, Note, Evaluation, IntroImage, Active, CanRepost, "
        "MarkByHand, StartDate, EndDate "
        "FROM Topic WHERE TopicID = ?;",
        {topicId});
    if (row->Eof()) {
        return std::nullopt;
    }
    TTopicRecord topic;
    topic.questionnaireId = row->FieldAsInteger(0);
    topic.topicTypeId = row->FieldAsInteger(1);
    topic.title = row->FieldAsString(2);
    topic.note = row->FieldAsString(3);
    topic.evaluation = row->FieldAsString(4);
    topic.introImage = row->FieldAsString(5);
    topic.active = row->FieldAsInteger(6) == 1;
    topic.canRepost = row->FieldAsInteger(7) == 1;
    topic.markByHand = row->FieldAsInteger(8) == 1;
    topic.startDate = row->FieldAsString(9);
    topic.endDate = row->FieldAsString(10);
    return topic;
}

bool TTopicStore::Save(std::int64_t topicId, const TTopicRecord& topic, const std::string& now,
                       const std::optional<std::string>& introImage) {
    TTransaction transaction(m_connection, TransactionMode::Immediate);
    // The old row is read inside the transaction, and only when a picture is given, to learn which
    // file may be removed afterwards.
    const std::optional<TTopicRecord> before = introImage ? Load(topicId) : std::nullopt;
    m_connection.Execute(
        "UPDATE Topic SET TopicTypeID = ?, Active = ?, CanRepost = ?, MarkByHand = ?, Title = ?, Note = ?, "
        "Evaluation = ?, CreateDate = ?, StartDate = ?, EndDate = ? WHERE TopicID = ?;",
        {topic.topicTypeId, std::int64_t{topic.active ? 1 : 0}, std::int64_t{topic.canRepost ? 1 : 0},
         std::int64_t{topic.markByHand ? 1 : 0}, Trim(topic.title), topic.note, topic.evaluation, now,
         ScheduleValue(topic.startDate), ScheduleValue(topic.endDate), topicId});
    // changes() counts the rows the UPDATE just run changed. A 0 means no topic has the id, and
    // then neither IntroImage is written nor a file removed.
    const bool changed = m_connection.GetTableInt("SELECT changes();") > 0;
    if (changed && introImage) {
        m_connection.Execute("UPDATE Topic SET IntroImage = ? WHERE TopicID = ?;", {*introImage, topicId});
    }
    // The commit comes before any file removal, so a failed commit never loses a file the row
    // still names.
    transaction.Commit();
    // An unchanged path keeps its file, while an empty one clears the picture and may remove the
    // old file.
    if (changed && before && before->introImage != *introImage) {
        // The prefix is built from the questionnaire id stored in the row, the one the file was
        // named with.
        RemoveOwnImage(before->introImage, AttachmentPrefix(TopicOwner(before->questionnaireId, topicId)));
    }
    return changed;
}

// A picture set by other means (not named after this topic) is left alone: it may be shared.
void TTopicStore::RemoveOwnImage(const std::string& introImage, const std::string& prefix) {
    // Both tests must pass: the name must carry this topic's prefix and the path must lie under
    // Attachment/Topic/. A file with a matching name elsewhere is kept.
    if (!introImage.empty() && FileName(introImage).rfind(prefix, 0) == 0 &&
        introImage.rfind("Attachment/Topic/", 0) == 0) {
        m_attachments.Remove(introImage);
    }
}

}  // namespace core::authoring

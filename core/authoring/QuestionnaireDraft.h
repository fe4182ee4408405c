#pragma once
// A questionnaire that exists only in the create window: its parts and questions in two lists,
// written to the database in one transaction when the administrator saves.

#include <cstdint>
#include <string>
#include <vector>

#include "core/SqliteConnection.h"
#include "core/authoring/AttachmentStore.h"
#include "core/authoring/QuestionRecords.h"
#include "core/authoring/QuestionnaireHeader.h"

namespace core::authoring {

class TQuestionnaireDraft {
public:
    const std::vector<TQuestionPart>& Parts() const { return m_parts; }
    const std::vector<TQuestion>& Questions() const { return m_questions; }

    // Appends a part: key 1 when it is the only one, else the last part's key + 1 (so a deleted
    // key is never given again while a later part exists). Intro gets "<br>" for line breaks.
    const TQuestionPart& AddPart(const std::string& title, const std::string& intro);
    // nullptr when no part has the key.
    const TQuestionPart* FindPart(int partKey) const;
    // False when no part has the key.
    bool EditPart(int partKey, const std::string& title, const std::string& intro);
    // 1-based place of the part in the list, 0 when no part has the key.
    int PartOrdinal(int partKey) const;
    bool PartHasQuestions(int partKey) const;
    // Removes the part; later parts move up keeping their keys.
    void DeletePart(int partKey);

    void AddQuestion(const TQuestion& question);
    // position: 1-based place in the list. Out of range: std::out_of_range.
    const TQuestion& QuestionAt(int position) const;
    void ReplaceQuestion(int position, const TQuestion& question);
    void DeleteQuestion(int position);
    // The record new questions take their defaults from: the greatest SNO, the first such in list
    // order; nullptr for an empty list.
    const TQuestion* LastQuestion() const;

    // Files inserted through the media buttons while nothing was saved (owner id "0").
    void AddPendingAttachment(const std::string& filePath);
    const std::vector<std::string>& PendingAttachments() const { return m_pendingAttachments; }
    // The list the attachment routine adds new pending files to.
    std::vector<std::string>* PendingList() { return &m_pendingAttachments; }

    // Writes the questionnaire, its parts and its questions in one transaction and returns the new
    // QuestionnaireID. Pending attachments the texts still refer to move to the new id's prefix
    // (the texts follow); the others are removed. On any error everything is rolled back, the
    // files keep their names, and the error is thrown.
    std::int64_t Save(TSqliteConnection& connection, const TQuestionnaireHeader& header,
                      const std::string& now, TAttachmentStore* attachments);
    // Removes the pending attachments (the window closes without saving).
    void Discard(TAttachmentStore* attachments);

private:
    std::vector<TQuestionPart> m_parts;
    std::vector<TQuestion> m_questions;
    std::vector<std::string> m_pendingAttachments;
};

}  // namespace core::authoring

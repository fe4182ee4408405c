#pragma once
// What the publishing window does, without the window: it proposes the questionnaire's title,
// publishes, and keeps the files inserted before the topic existed. A failed publish is shown
// ("问卷上线失败") and the window stays open, so a failure never looks like success.

#include <cstdint>
#include <string>
#include <vector>

#include "core/AdminPrompt.h"
#include "core/LogFile.h"
#include "core/SqliteConnection.h"
#include "core/authoring/QuestionnaireStore.h"
#include "core/authoring/TopicStore.h"

namespace core::authoring {

struct TPublishForm {
    std::string caption;
    std::string topicTitle;
    std::vector<TNamedId> topicTypes;
};

class TPublishEditor {
public:
    TPublishEditor(TSqliteConnection& connection, TLogFile& log, IAdminPrompt& prompt,
                   TAttachmentStore& attachments, std::int64_t questionnaireId,
                   std::string questionnaireTitle);

    TPublishForm Load();
    // The owner of the note's attachments: topic "0" of this questionnaire until published.
    TAttachmentOwner NoteOwner() const;
    std::vector<std::string>* PendingList() { return &m_pending.attachments; }

    // Copies a picture as the topic's picture (replacing one chosen before); its path below Web/,
    // or empty with the reason shown.
    std::string SetIntroImage(const std::string& sourcePath);
    void ClearIntroImage();
    const std::string& IntroImage() const { return m_pending.introImage; }

    // True when the topic was stored (the window closes with OK). An unreadable opening or closing
    // time, or an end not after the start, is shown and nothing is stored.
    bool Publish(TTopicRecord topic);
    std::int64_t TopicId() const { return m_topicId; }
    // The window closes without publishing: the files chosen for it go.
    void Discard();

private:
    TSqliteConnection& m_connection;
    TLogFile& m_log;
    IAdminPrompt& m_prompt;
    TAttachmentStore& m_attachments;
    std::int64_t m_questionnaireId;
    std::string m_questionnaireTitle;
    TPendingTopicFiles m_pending;
    std::int64_t m_topicId = 0;
};

}  // namespace core::authoring

#pragma once
// What the topic window does, without the window: load a topic, save it ("标题不能为空",
// "上线问卷编辑失败"), and set or clear its picture.

#include <cstdint>
#include <string>
#include <vector>

#include "core/AdminPrompt.h"
#include "core/LogFile.h"
#include "core/SqliteConnection.h"
#include "core/authoring/QuestionEditor.h"
#include "core/authoring/QuestionnaireStore.h"
#include "core/authoring/TopicStore.h"

namespace core::authoring {

struct TTopicForm {
    std::string caption;
    std::vector<TNamedId> topicTypes;
    int typeIndex = 0;
    TTopicRecord topic;
    bool exists = false;
};

class TTopicEditor {
public:
    TTopicEditor(TSqliteConnection& connection, TLogFile& log, IAdminPrompt& prompt,
                 TAttachmentStore& attachments, std::int64_t topicId)
        : m_connection(connection),
          m_log(log),
          m_prompt(prompt),
          m_attachments(attachments),
          m_topicId(topicId) {}

    TTopicForm Load();
    // Invalid keeps the window open; Saved and Failed close it.
    SaveOutcome Save(const TTopicRecord& topic);
    bool Saved() const { return m_saved; }

    // The owner of the note's and remark's attachments.
    TAttachmentOwner Owner() const;
    // The new picture's path below Web/, or empty with the reason shown. Written at once.
    std::string SetIntroImage(const std::string& sourcePath);
    bool ClearIntroImage();

    // The file a picture path names, for showing: below the program's Web/ folder; empty when the
    // path is empty or leaves the folder.
    static std::string PictureFile(const std::string& webFolder, const std::string& introImage);

private:
    TSqliteConnection& m_connection;
    TLogFile& m_log;
    IAdminPrompt& m_prompt;
    TAttachmentStore& m_attachments;
    std::int64_t m_topicId;
    std::int64_t m_questionnaireId = 0;
    bool m_saved = false;
};

}  // namespace core::authoring

#pragma once
// What the topic window does, without the window: load a topic, save it ("标题不能为空", the
// schedule's refusal, "上线问卷编辑失败"), and set or clear its picture. A picture change waits
// for the save like every other field: closing without saving leaves the stored picture as it was.

#include <cstdint>
#include <optional>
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
    ~TTopicEditor() { Discard(); }
    TTopicEditor(const TTopicEditor&) = delete;
    TTopicEditor& operator=(const TTopicEditor&) = delete;

    TTopicForm Load();
    // Invalid (an empty title, an unreadable opening or closing time, an end not after the start)
    // keeps the window open; Saved and Failed close it.
    SaveOutcome Save(TTopicRecord topic);
    bool Saved() const { return m_saved; }

    // The owner of the note's and remark's attachments.
    TAttachmentOwner Owner() const;
    // Copies the picture under the topic's prefix for the next save (replacing a copy chosen before);
    // its path below Web/, or empty with the reason shown.
    std::string SetIntroImage(const std::string& sourcePath);
    // The next save stores no picture.
    void ClearIntroImage();
    // The window closes without saving: a picture copied for it goes.
    void Discard();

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
    // The IntroImage the next save writes (empty: none); nothing while the picture is unchanged.
    std::optional<std::string> m_introImage;
    // The picture file copied for the window and not saved yet.
    std::string m_copied;
};

}  // namespace core::authoring

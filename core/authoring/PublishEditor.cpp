/*
 * Backs the publish window. Load fills the caption, the proposed title and the topic types.
 * SetIntroImage and ClearIntroImage manage the topic's picture, and Publish stores the topic
 * together with the files gathered in m_pending. m_pending collects what was inserted before the
 * topic existed: the note's attachments through PendingList, and the picture. Publish hands it to
 * the topic store and empties it on success, while Discard removes those files when the window
 * closes without publishing.
 */
#include "core/authoring/PublishEditor.h"

#include "core/DateText.h"

namespace core::authoring {

TPublishEditor::TPublishEditor(TSqliteConnection& connection, TLogFile& log, IAdminPrompt& prompt,
                               TAttachmentStore& attachments, std::int64_t questionnaireId,
                               std::string questionnaireTitle)
    : m_connection(connection),
      m_log(log),
      m_prompt(prompt),
      m_attachments(attachments),
      m_questionnaireId(questionnaireId),
      m_questionnaireTitle(std::move(questionnaireTitle)) {}

TPublishForm TPublishEditor::Load() {
    TPublishForm form;
    form.caption = "问卷上线 - " + m_questionnaireTitle;
    form.topicTitle = m_questionnaireTitle;
    form.topicTypes = TQuestionnaireStore(m_connection).TopicTypes();
    return form;
}

TAttachmentOwner TPublishEditor::NoteOwner() const {
    return {OwnerKind::Topic, "0", std::to_string(m_questionnaireId)};
}

std::string TPublishEditor::SetIntroImage(const std::string& sourcePath) {
    try {
        // The new picture is inserted before the old one is removed, so a failed insert leaves the
        // earlier picture chosen and returns its path unchanged.
        const TAttachment picture = m_attachments.Insert(NoteOwner(), MediaKind::Image, sourcePath);
        ClearIntroImage();
        m_pending.introImage = picture.filePath;
    } catch (const AttachmentError& error) {
        m_prompt.Tell(MessageKind::Warning, error.what());
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        m_prompt.Tell(MessageKind::Warning, "图片设置失败");
    }
    return m_pending.introImage;
}

void TPublishEditor::ClearIntroImage() {
    if (!m_pending.introImage.empty()) {
        m_attachments.Remove(m_pending.introImage);
        m_pending.introImage.clear();
    }
}

bool TPublishEditor::Publish(TTopicRecord topic) {
    topic.questionnaireId = m_questionnaireId;
    if (const auto refused = CheckSchedule(topic.startDate, topic.endDate)) {
        m_prompt.Tell(MessageKind::Warning, *refused);
        return false;
    }
    try {
        m_topicId = TTopicStore(m_connection, m_attachments).Publish(topic, NowText(), m_pending);
        // Emptied only after a successful publish, because the files now belong to the stored
        // topic and a later Discard must not remove them. On failure they stay pending for another
        // try or a Discard.
        m_pending = {};
        return true;
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        m_prompt.Tell(MessageKind::Warning, "问卷上线失败");
        return false;
    }
}

void TPublishEditor::Discard() {
    for (const std::string& path : m_pending.attachments) {
        m_attachments.Remove(path);
    }
    ClearIntroImage();
    m_pending = {};
}

}  // namespace core::authoring

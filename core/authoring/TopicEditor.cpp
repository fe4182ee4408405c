/*
 * Loads a topic into a form, checks and saves edits through TTopicStore, and keeps a picture
 * change pending until the save. SetIntroImage copies a file as an attachment and remembers it in
 * m_copied and m_introImage. Save hands m_introImage to the store and, on success, forgets the
 * copy so it stays. Discard, which the destructor also runs, deletes a copy that was never saved.
 * Load should run before Owner or SetIntroImage, since it sets the questionnaire id their prefix
 * uses.
 */
#include "core/authoring/TopicEditor.h"

#include "core/AsciiText.h"
#include "core/DateText.h"

namespace core::authoring {

// For a missing topic the form keeps its defaults, exists stays false and the caption ends with an
// empty title.
TTopicForm TTopicEditor::Load() {
    TTopicForm form;
    form.topicTypes = TQuestionnaireStore(m_connection).TopicTypes();
    TTopicStore store(m_connection, m_attachments);
    if (const auto topic = store.Load(m_topicId)) {
        form.topic = *topic;
        form.exists = true;
        m_questionnaireId = topic->questionnaireId;
        // typeIndex stays 0 when no type id matches.
        for (std::size_t i = 0; i < form.topicTypes.size(); ++i) {
            if (form.topicTypes[i].id == topic->topicTypeId) {
                form.typeIndex = static_cast<int>(i);
            }
        }
    }
    form.caption = "上线问卷编辑 - " + form.topic.title;
    return form;
}

// Checks run before any write. CheckSchedule rewrites this copy's dates in place, so the store
// receives the trimmed, normalized times.
SaveOutcome TTopicEditor::Save(TTopicRecord topic) {
    if (Trim(topic.title).empty()) {
        m_prompt.Tell(MessageKind::Warning, "标题不能为空");
        return SaveOutcome::Invalid;
    }
    if (const auto refused = CheckSchedule(topic.startDate, topic.endDate)) {
        m_prompt.Tell(MessageKind::Warning, *refused);
        return SaveOutcome::Invalid;
    }
    try {
        // A thrown error is logged and then handled like a save that changed no row.
        m_saved = TTopicStore(m_connection, m_attachments).Save(m_topicId, topic, NowText(), m_introImage);
    } catch (const std::exception& error) {
        m_log.Log(error.what());
    }
    if (!m_saved) {
        // The copied picture is deleted and the pending change dropped before the failure is
        // reported.
        Discard();
        m_prompt.Tell(MessageKind::Warning, "上线问卷编辑失败");
        return SaveOutcome::Failed;
    }
    // Forgetting the copy keeps the destructor's Discard from deleting the picture the row now
    // names.
    m_copied.clear();  // stored now: the topic owns it
    m_introImage.reset();
    return SaveOutcome::Saved;
}

TAttachmentOwner TTopicEditor::Owner() const {
    return {OwnerKind::Topic, std::to_string(m_topicId), std::to_string(m_questionnaireId)};
}

std::string TTopicEditor::SetIntroImage(const std::string& sourcePath) {
    try {
        // The new file is inserted before the old copy is discarded, so a failed insert leaves the
        // earlier choice pending.
        const TAttachment picture = m_attachments.Insert(Owner(), MediaKind::Image, sourcePath);
        Discard();
        m_copied = picture.filePath;
        m_introImage = picture.filePath;
        return picture.filePath;
    } catch (const AttachmentError& error) {
        m_prompt.Tell(MessageKind::Warning, error.what());
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        m_prompt.Tell(MessageKind::Warning, "图片设置失败");
    }
    return {};
}

void TTopicEditor::ClearIntroImage() {
    Discard();
    // An empty string, unlike nothing, makes the next save write an empty IntroImage.
    m_introImage = std::string();
}

void TTopicEditor::Discard() {
    if (!m_copied.empty()) {
        m_attachments.Remove(m_copied);
        m_copied.clear();
    }
    m_introImage.reset();
}

std::string TTopicEditor::PictureFile(const std::string& webFolder, const std::string& introImage) {
    if (introImage.empty()) {
        return {};
    }
    // Backslashes become slashes first, so a leading "\" or "..\" is caught by the same checks.
    std::string relative = introImage;
    ReplaceAll(relative, "\\", "/");
    // A stored path is data: it must not lead the window to files outside the web folder.
    if (relative.front() == '/' || relative.find("..") != std::string::npos) {
        return {};
    }
    return webFolder + relative;
}

}  // namespace core::authoring

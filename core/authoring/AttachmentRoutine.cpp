/*
 * Wraps TAttachmentStore::Insert for the editors. An empty path returns nothing, an unsaved owner
 * needs a pending list, and each failure becomes a warning plus an empty result. AttachmentError
 * shows its own text, while other exceptions are logged and shown as a generic message.
 */
#include "core/authoring/AttachmentRoutine.h"

namespace core::authoring {

std::string TAttachmentRoutine::Insert(const TAttachmentOwner& owner, MediaKind media,
                                       const std::string& sourcePath, std::vector<std::string>* pending) {
    if (sourcePath.empty()) {
        return {};
    }
    if (IsPendingOwner(owner) && pending == nullptr) {
        m_prompt.Tell(MessageKind::Warning, "请先保存，再插入附件");
        return {};
    }
    try {
        const TAttachment attachment = m_store.Insert(owner, media, sourcePath);
        if (IsPendingOwner(owner)) {
            // The pending list is known to be non-null here, because the check above returned for
            // an unsaved owner without one.
            pending->push_back(attachment.filePath);
        }
        return attachment.html;
    } catch (const AttachmentError& error) {
        m_prompt.Tell(MessageKind::Warning, error.what());
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        m_prompt.Tell(MessageKind::Warning, "附件插入失败");
    }
    return {};
}

}  // namespace core::authoring

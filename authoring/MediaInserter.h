#pragma once
// The media handlers of the editors' HTML text editors: the pressed button is disabled, a file is
// picked, the attachment routine copies it for the window's owner, the HTML it returns is inserted
// at the caret, and the button is enabled again.

#include <functional>
#include <string>
#include <vector>

#include "authoring/AuthoringContext.h"
#include "authoring/HTMLEdit.h"
#include "core/authoring/AttachmentStore.h"

namespace authoring {

class TMediaInserter {
public:
    // owner: the owner at the time of the click; pending: the list for files of an owner not saved
    // yet (may give nullptr).
    TMediaInserter(TAuthoringContext& context, std::function<core::authoring::TAttachmentOwner()> owner,
                   std::function<std::vector<std::string>*()> pending)
        : m_context(context), m_owner(std::move(owner)), m_pending(std::move(pending)) {}

    void Connect(THTMLEdit* edit);
    // One media button's whole handler.
    void Insert(THTMLEdit* edit, QToolButton* button, core::authoring::MediaKind media);

private:
    TAuthoringContext& m_context;
    std::function<core::authoring::TAttachmentOwner()> m_owner;
    std::function<std::vector<std::string>*()> m_pending;
};

}  // namespace authoring

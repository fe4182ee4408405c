#pragma once
// The attachment routine behind the media buttons of every editor: copies the picked file for its
// owner and gives the HTML to insert, or shows why not and gives an empty text.

#include <string>
#include <vector>

#include "core/AdminPrompt.h"
#include "core/LogFile.h"
#include "core/authoring/AttachmentStore.h"

namespace core::authoring {

class TAttachmentRoutine {
public:
    TAttachmentRoutine(TAttachmentStore& store, IAdminPrompt& prompt, TLogFile& log)
        : m_store(store), m_prompt(prompt), m_log(log) {}

    // The HTML for the copied file; empty when the file was refused or could not be copied (the
    // reason shown as a warning). For an owner that is not saved yet the new file goes into
    // `pending`, so the owner's save can move it to its prefix; without such a list it is refused.
    std::string Insert(const TAttachmentOwner& owner, MediaKind media, const std::string& sourcePath,
                       std::vector<std::string>* pending);

private:
    TAttachmentStore& m_store;
    IAdminPrompt& m_prompt;
    TLogFile& m_log;
};

}  // namespace core::authoring

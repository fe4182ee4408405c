#pragma once
// Attachments of the rich texts: a picked file is copied into Web/Attachment/<kind>/ under a name
// that begins with its owner's prefix (so the delete and clean-up rules find it) and cannot
// collide, an Attachment row records it, and the HTML that shows it refers to the path the web
// service serves. Owners that are not saved yet get the id "0" in their prefix; their files are
// moved to the real prefix when the owner is saved (Rehome) or removed when it is not.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/SqliteConnection.h"

namespace core::authoring {

// Equal to the AttachmentTypeID of the owner's folder.
enum class OwnerKind { Topic = 1, Questionnaire = 2, Question = 3 };
// The media button pressed.
enum class MediaKind { Image = 1, Flash = 2, WMV = 3, RM = 4 };

struct TAttachmentOwner {
    OwnerKind kind = OwnerKind::Questionnaire;
    std::string ownerId;          // topic: TopicID; otherwise QuestionnaireID; "0" or empty: not saved yet
    std::string questionnaireId;  // topic only
};

// "Topic", "Questionnaire" or "Question": the folder and the AttachmentType name.
std::string AttachmentKindName(OwnerKind kind);
// "Questionnaire_5_", "Question_5_", "Topic_5_9_"; an empty id counts as "0".
std::string AttachmentPrefix(const TAttachmentOwner& owner);
bool IsPendingOwner(const TAttachmentOwner& owner);
// The HTML fragment that shows the file at filePath (relative to Web/) for the media kind.
std::string AttachmentHtml(MediaKind media, std::string_view filePath);
// The extensions a media kind takes, for file dialogs: "*.jpg *.jpeg *.gif *.png *.bmp".
std::string AttachmentFilter(MediaKind media);
bool AcceptsFile(MediaKind media, std::string_view fileName);
// The lower-case extension of a file name without the dot; empty when it has none.
std::string LowerExtension(std::string_view fileName);

// A refused file or a failed copy, with the message to show.
class AttachmentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TAttachment {
    std::string filePath;  // relative to Web/, "/" separators: "Attachment/Question/Question_5_....png"
    std::string html;
};

class TAttachmentStore {
public:
    // webFolder: the program's "Web/", ending in "/".
    TAttachmentStore(TSqliteConnection& connection, std::string webFolder);

    // Copies sourcePath for the owner and writes its row. Throws AttachmentError (file refused or
    // not copied; nothing left behind) or SqliteError (the copy is removed again).
    TAttachment Insert(const TAttachmentOwner& owner, MediaKind media, const std::string& sourcePath);

    // Writes bytes (an attachment carried in a questionnaire file) under the owner's prefix with the
    // given extension; returns the new FilePath. Same errors as Insert.
    std::string InsertBytes(const TAttachmentOwner& owner, const std::string& extension,
                            const std::string& originalName, std::string_view bytes);

    // Renames the file of filePath so that its name begins with newPrefix instead of its old
    // prefix and updates its row; returns the new FilePath. Runs inside the caller's transaction;
    // undo with Rehome(newPath, oldPrefix) when the transaction fails.
    std::string Rehome(const std::string& filePath, const std::string& oldPrefix,
                       const std::string& newPrefix);

    // Renames the file back after a failed transaction (its row update was rolled back); never throws.
    void UndoRehome(const std::string& newPath, const std::string& oldPath) noexcept;

    // Deletes the row and the file; errors are ignored (litter at worst).
    void Remove(const std::string& filePath) noexcept;

    // The bytes of an attachment file; throws AttachmentError when it cannot be read.
    std::string ReadBytes(const std::string& filePath) const;

    const std::string& WebFolder() const { return m_webFolder; }

private:
    std::string CopyUnique(const TAttachmentOwner& owner, const std::string& extension,
                           const std::function<void(const std::string&)>& write);
    std::string WriteRow(const TAttachmentOwner& owner, const std::string& filePath,
                         const std::string& originalName);

    TSqliteConnection& m_connection;
    std::string m_webFolder;
};

}  // namespace core::authoring

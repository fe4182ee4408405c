/*
 * Stores attachment files under m_webFolder together with their Attachment rows. Insert and
 * InsertBytes share CopyUnique, which picks a free name under the owner's prefix and runs the
 * given writer. WriteRow then records the row and deletes the file again if the row fails. Rehome
 * and UndoRehome rename a file between prefixes, Remove drops both file and row, and the free
 * functions give the prefixes, HTML, filters and extension checks.
 */
#include "core/authoring/AttachmentStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/DateText.h"
#include "core/SqliteTransaction.h"
#include "core/TextEscaping.h"

namespace fs = std::filesystem;

namespace core::authoring {

namespace {

// Byte limit for the original name kept in the row.
constexpr std::size_t MaxOriginalName = 255;
// Number of names CopyUnique tries before it gives up.
constexpr int NameAttempts = 20;

// Lists are lower-case because they are compared with LowerExtension's result.
std::vector<std::string> Extensions(MediaKind media) {
    switch (media) {
        case MediaKind::Image:
            return {"jpg", "jpeg", "gif", "png", "bmp"};
        case MediaKind::Flash:
            return {"swf"};
        case MediaKind::WMV:
            return {"wmv"};
        case MediaKind::RM:
            return {"rm", "rmvb"};
    }
    return {};
}

// A fresh part of a file name: the time and 64 random bits, so two inserts never pick one name.
std::string UniqueStem() {
    // thread_local gives each thread its own generator, so concurrent inserts do not share one.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::ostringstream stem;
    std::string now = NowText();
    // Only the digits of NowText are kept, so the name has no separators. Then "_" and the hex
    // form of a 64-bit draw follow.
    now.erase(std::remove_if(now.begin(), now.end(), [](char c) { return c < '0' || c > '9'; }), now.end());
    stem << now << '_' << std::hex << generator();
    return stem.str();
}

// The uploaded file's own name is kept for the row only, cut at a character boundary within the
// column's length.
std::string OriginalName(std::string_view sourcePath) {
    std::string name = fs::path(std::string(sourcePath)).filename().string();
    if (name.size() > MaxOriginalName) {
        std::size_t cut = MaxOriginalName;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so a character is not split. For
        // example, if a three-byte character sits at bytes 254..256, cut stops at 254 and 254
        // bytes are kept.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    return name;
}

}  // namespace

std::string LowerExtension(std::string_view fileName) {
    // Only the file name part is examined, so a dot in a folder name is ignored. "x.tar.GZ" gives
    // "gz", and "a.b/c" gives an empty text.
    const std::string name = fs::path(std::string(fileName)).filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return {};
    }
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension;
}

std::string AttachmentKindName(OwnerKind kind) {
    switch (kind) {
        case OwnerKind::Topic:
            return "Topic";
        case OwnerKind::Questionnaire:
            return "Questionnaire";
        case OwnerKind::Question:
            return "Question";
    }
    return "Other";
}

bool IsPendingOwner(const TAttachmentOwner& owner) {
    // Both an empty id and "0" count as unsaved, matching AttachmentPrefix, which writes an empty
    // id as "0".
    return owner.ownerId.empty() || owner.ownerId == "0";
}

std::string AttachmentPrefix(const TAttachmentOwner& owner) {
    const std::string id = owner.ownerId.empty() ? "0" : owner.ownerId;
    // The topic prefix also carries the questionnaire id. For example, topic 9 of questionnaire 5
    // gives "Topic_5_9_".
    if (owner.kind == OwnerKind::Topic) {
        const std::string questionnaire = owner.questionnaireId.empty() ? "0" : owner.questionnaireId;
        return "Topic_" + questionnaire + "_" + id + "_";
    }
    return AttachmentKindName(owner.kind) + "_" + id + "_";
}

std::string AttachmentHtml(MediaKind media, std::string_view filePath) {
    // The path is HTML-escaped and made root-relative: "Attachment/Question/x.png" becomes
    // "/Attachment/Question/x.png".
    const std::string url = "/" + HtmlEscape(filePath);
    switch (media) {
        case MediaKind::Image:
            return "<img src=\"" + url + "\" border=\"0\">";
        case MediaKind::Flash:
            return "<embed src=\"" + url +
                   "\" type=\"application/x-shockwave-flash\" width=\"400\" height=\"300\">";
        case MediaKind::WMV:
            return "<embed src=\"" + url +
                   "\" type=\"video/x-ms-wmv\" autostart=\"false\" width=\"400\" height=\"300\">";
        case MediaKind::RM:
            return "<embed src=\"" + url +
                   "\" type=\"audio/x-pn-realaudio-plugin\" autostart=\"false\" width=\"400\" "
                   "height=\"300\">";
    }
    return {};
}

std::string AttachmentFilter(MediaKind media) {
    std::string filter;
    for (const std::string& extension : Extensions(media)) {
        filter += (filter.empty() ? "*." : " *.") + extension;
    }
    return filter;
}

// The comparison ignores case through LowerExtension. A name without an extension is never
// accepted, because no kind lists an empty extension.
bool AcceptsFile(MediaKind media, std::string_view fileName) {
    const std::string extension = LowerExtension(fileName);
    for (const std::string& accepted : Extensions(media)) {
        if (extension == accepted) {
            return true;
        }
    }
    return false;
}

TAttachmentStore::TAttachmentStore(TSqliteConnection& connection, std::string webFolder)
    : m_connection(connection), m_webFolder(std::move(webFolder)) {}

TAttachment TAttachmentStore::Insert(const TAttachmentOwner& owner, MediaKind media,
                                     const std::string& sourcePath) {
    if (!AcceptsFile(media, sourcePath)) {
        throw AttachmentError("不支持的文件类型，请选择 " + AttachmentFilter(media) + " 文件");
    }
    std::error_code error;
    // The error_code form does not throw, so a missing file and one that cannot be checked both
    // give this message.
    if (!fs::is_regular_file(sourcePath, error)) {
        throw AttachmentError("文件 \"" + sourcePath + "\" 不存在");
    }
    const std::string filePath = CopyUnique(
        owner, LowerExtension(sourcePath),
        [&](const std::string& target) { fs::copy_file(sourcePath, target, fs::copy_options::none); });
    WriteRow(owner, filePath, OriginalName(sourcePath));
    return {filePath, AttachmentHtml(media, filePath)};
}

std::string TAttachmentStore::InsertBytes(const TAttachmentOwner& owner, const std::string& extension,
                                          const std::string& originalName, std::string_view bytes) {
    const std::string filePath = CopyUnique(owner, extension, [&](const std::string& target) {
        // "x": a name taken in the meantime is an error, not an overwrite.
        std::FILE* file = std::fopen(target.c_str(), "wbx");
        if (file == nullptr) {
            // Thrown as filesystem_error so that CopyUnique handles it like a failed copy.
            throw fs::filesystem_error("cannot create", target, std::make_error_code(std::errc::file_exists));
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (std::fclose(file) != 0 || !written) {
            throw fs::filesystem_error("cannot write", target, std::make_error_code(std::errc::io_error));
        }
    });
    WriteRow(owner, filePath, OriginalName(originalName));
    return filePath;
}

std::string TAttachmentStore::CopyUnique(const TAttachmentOwner& owner, const std::string& extension,
                                         const std::function<void(const std::string&)>& write) {
    const std::string kind = AttachmentKindName(owner.kind);
    const std::string folder = m_webFolder + "Attachment/" + kind + "/";
    std::error_code error;
    // A failure here is ignored. It shows up later as failing writes and the final
    // AttachmentError.
    fs::create_directories(folder, error);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const std::string name =
            AttachmentPrefix(owner) + UniqueStem() + (extension.empty() ? "" : "." + extension);
        if (fs::exists(folder + name, error)) {
            continue;
        }
        try {
            write(folder + name);
            return "Attachment/" + kind + "/" + name;
        } catch (const fs::filesystem_error&) {
            // Removes any partial file. If the folder itself is gone, further attempts cannot
            // succeed, so the loop stops. Exceptions other than filesystem_error pass through
            // unchanged.
            fs::remove(folder + name, error);
            if (!fs::exists(folder, error)) {
                break;
            }
        }
    }
    throw AttachmentError("附件复制失败");
}

std::string TAttachmentStore::WriteRow(const TAttachmentOwner& owner, const std::string& filePath,
                                       const std::string& originalName) {
    // AttachmentTypeID is the OwnerKind value, for example 3 for Question.
    const SqlParams values = {std::int64_t{static_cast<int>(owner.kind)}, filePath, originalName};
    const char* insert =
        "INSERT INTO Attachment (AttachmentTypeID, FilePath, OrignFilename) VALUES (?, ?, ?);";
    try {
        // Inside a caller's transaction (an import) the row shares its fate; alone it commits at once.
        if (m_connection.InTransaction()) {
            // Inside a caller's transaction the row commits or rolls back with it. Alone, it
            // commits at once in its own transaction.
            m_connection.Execute(insert, values);
        } else {
            TTransaction transaction(m_connection);
            m_connection.Execute(insert, values);
            transaction.Commit();
        }
    } catch (...) {
        // Any failure removes the file that was just written, so no file is left without a row.
        // The exception is then rethrown.
        std::error_code error;
        fs::remove(m_webFolder + filePath, error);
        throw;
    }
    return filePath;
}

std::string TAttachmentStore::Rehome(const std::string& filePath, const std::string& oldPrefix,
                                     const std::string& newPrefix) {
    const fs::path path(filePath);
    const std::string name = path.filename().string();
    // rfind at position 0 tests whether the name begins with oldPrefix.
    if (name.rfind(oldPrefix, 0) != 0) {
        throw AttachmentError("附件 \"" + filePath + "\" 不属于 " + oldPrefix);
    }
    // For example, "Attachment/Question/Question_0_x.png" with old prefix "Question_0_" and new
    // prefix "Question_5_" gives "Attachment/Question/Question_5_x.png".
    const std::string newPath = path.parent_path().string() + "/" + newPrefix + name.substr(oldPrefix.size());
    if (fs::exists(m_webFolder + newPath)) {
        throw AttachmentError("附件 \"" + newPath + "\" 已存在");
    }
    // The row is updated before the rename. If the update throws, the file is untouched. If the
    // rename throws, the update sits in the caller's transaction and can be rolled back.
    m_connection.Execute("UPDATE Attachment SET FilePath = ? WHERE FilePath = ?;", {newPath, filePath});
    fs::rename(m_webFolder + filePath, m_webFolder + newPath);
    return newPath;
}

void TAttachmentStore::UndoRehome(const std::string& newPath, const std::string& oldPath) noexcept {
    std::error_code error;
    fs::rename(m_webFolder + newPath, m_webFolder + oldPath, error);
}

void TAttachmentStore::Remove(const std::string& filePath) noexcept {
    try {
        // A failed row delete is swallowed, and the file is removed regardless.
        TTransaction transaction(m_connection);
        m_connection.Execute("DELETE FROM Attachment WHERE FilePath = ?;", {filePath});
        transaction.Commit();
    } catch (...) {
    }
    std::error_code error;
    fs::remove(m_webFolder + filePath, error);
}

std::string TAttachmentStore::ReadBytes(const std::string& filePath) const {
    // Binary mode returns the bytes unchanged.
    std::ifstream file(m_webFolder + filePath, std::ios::binary);
    if (!file) {
        throw AttachmentError("附件 \"" + filePath + "\" 无法读取");
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace core::authoring

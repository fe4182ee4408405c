/*
 * Maps a decoded document path to a regular file inside the web folder and builds the response for
 * it. Resolve rejects bad path shapes and tries the exact path, then a case-insensitive match
 * segment by segment. It accepts a candidate only if its canonical path lies under the canonical
 * root and names a regular file. Serve adds the type, validators and a Cache-Control chosen by
 * folder. It answers 304 when the browser's copy is current; otherwise it reads the bytes into
 * memory up to m_memoryLimit, or hands the open file to the response. Every failure gives nullopt,
 * the same answer as a missing file.
 */
#include "web/http/StaticFiles.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

#include "web/http/MimeTypes.h"

namespace web {

namespace {

std::optional<std::string> RealPath(const std::string& path) {
    // realpath with a null buffer allocates the result with malloc, hence the std::free deleter. A
    // path that does not exist gives nullopt.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

bool Exists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a dangling link counts as existing here; it is turned away
    // later when RealPath fails.
    return ::lstat(path.c_str(), &info) == 0;
}

// "a//./b" gives {"a", "b"}. ".." is kept so HasForbiddenShape can see it.
std::vector<std::string_view> Segments(std::string_view relative) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) {
            end = relative.size();
        }
        std::string_view segment = relative.substr(start, end - start);
        if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    return segments;
}

// An empty path means the root itself. A leading "/" is left only when the document began with
// "//", because Resolve strips one.
bool HasForbiddenShape(std::string_view relative) {
    // A trailing "/" names a folder, and folders are never served.
    if (relative.empty() || relative.front() == '/' || relative.back() == '/' ||
        relative.find('\0') != std::string_view::npos || relative.find('\\') != std::string_view::npos) {
        return true;
    }
    // "a/../b" is refused even though it would stay inside the root.
    for (std::string_view segment : Segments(relative)) {
        if (segment == "..") {
            return true;
        }
    }
    return false;
}

// The entry of folder whose name equals name without regard to ASCII case.
std::optional<std::string> FindNoCase(const std::string& folder, std::string_view name) {
    auto closeDir = [](DIR* open) { ::closedir(open); };
    std::unique_ptr<DIR, decltype(closeDir)> dir(::opendir(folder.c_str()), closeDir);
    if (!dir) {
        return std::nullopt;
    }
    // Entries come in readdir order, so when several names differ only by case, the one read first
    // wins.
    while (dirent* entry = ::readdir(dir.get())) {
        std::string_view entryName(entry->d_name);
        if (entryName.size() == name.size() && ::strncasecmp(entry->d_name, name.data(), name.size()) == 0) {
            return std::string(entryName);
        }
    }
    return std::nullopt;
}

std::optional<std::string> MatchNoCase(const std::string& root, std::string_view relative) {
    std::string path = root;
    for (std::string_view segment : Segments(relative)) {
        // The exact spelling is tried first, so only segments whose case differs cost a directory
        // scan: "Images/Logo.GIF" finds "images/logo.gif".
        std::string exact = path + "/" + std::string(segment);
        if (Exists(exact)) {
            path = exact;
            continue;
        }
        std::optional<std::string> match = FindNoCase(path, segment);
        // A segment below something that is not a folder fails here, because opendir fails on it.
        if (!match) {
            return std::nullopt;
        }
        path += "/" + *match;
    }
    return path;
}

std::string ReadWhole(const FileBody& file) {
    std::string bytes(file.Size(), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pread at the running offset copes with short reads. A return of zero, as when the file
        // has shrunk below the reported size, throws like an error, and Serve catches it.
        ssize_t got =
            ::pread(file.Descriptor(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got <= 0) {
            throw std::runtime_error("cannot read a file under the web folder");
        }
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

// Long enough that a page's pictures come from the browser's cache all day.
constexpr const char* TemplateCacheControl = "max-age=86400";
constexpr const char* RevalidatedCacheControl = "no-cache";

std::string EntityTag(const struct stat& info) {
    char tag[96];
    // Inode, size and modification time in hex, with the nanoseconds after a dot. Inode 26, size
    // 1024 and an mtime of 16 s and 5 ns give "1a-400-10.5" in quotes.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx-%llx.%lx\"", static_cast<unsigned long long>(info.st_ino),
                  static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec),
                  static_cast<long>(info.st_mtim.tv_nsec));
    return tag;
}

// gmtime_r gives UTC, which matches the literal "GMT" in the format.
std::string HttpDate(std::time_t time) {
    std::tm parts{};
    ::gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"); nullopt for anything else, which then does not count.
std::optional<std::time_t> ParseHttpDate(const std::string& text) {
    std::tm parts{};
    const char* end = ::strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
    // Any text left after the date makes the value not count; timegm reads the parts as UTC.
    if (end == nullptr || *end != '\0') {
        return std::nullopt;
    }
    return ::timegm(&parts);
}

// Weak comparison, as a GET's If-None-Match asks: "W/" does not count, "*" matches any tag.
bool TagListMatches(std::string_view list, std::string_view tag) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view entry = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) {
            entry.remove_prefix(1);
        }
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) {
            entry.remove_suffix(1);
        }
        // Blanks are trimmed first, so ` W/"x"` compares as `"x"`. Entries keep their quotes, as
        // the tag does.
        if (entry.substr(0, 2) == "W/") {
            entry.remove_prefix(2);
        }
        if (entry == "*" || entry == tag) {
            return true;
        }
    }
    return false;
}

bool HeldCopyIsCurrent(const StaticFiles::Revalidation& held, const struct stat& info,
                       const std::string& tag) {
    if (!held.ifNoneMatch.empty()) {
        return TagListMatches(held.ifNoneMatch, tag);  // when both are sent, the tag decides
    }
    const auto since = ParseHttpDate(held.ifModifiedSince);
    // Compared in whole seconds: an mtime of 100 and an If-Modified-Since of 100 count as current.
    // An unparsable date never counts.
    return since && info.st_mtim.tv_sec <= *since;
}

bool IsTemplateFile(const std::string& root, const std::string& path) {
    constexpr std::string_view folder = "template/";
    // Resolve makes the path start with root + "/". Only files inside a "template" folder directly
    // under the root match, with the folder name in any case.
    return path.size() > root.size() + 1 + folder.size() &&
           ::strncasecmp(path.c_str() + root.size() + 1, folder.data(), folder.size()) == 0;
}

}  // namespace

StaticFiles::StaticFiles(std::string webFolder, std::uint64_t memoryLimit)
    : m_webFolder(std::move(webFolder)), m_memoryLimit(memoryLimit) {}

std::optional<std::string> StaticFiles::CanonicalRoot() const {
    return RealPath(m_webFolder);
}

std::optional<std::string> StaticFiles::Resolve(std::string_view document) const {
    if (!document.empty() && document.front() == '/') {
        document.remove_prefix(1);
    }
    if (HasForbiddenShape(document)) {
        return std::nullopt;
    }
    std::optional<std::string> root = CanonicalRoot();
    if (!root) {
        return std::nullopt;
    }
    std::string candidate = *root + "/" + std::string(document);
    if (!Exists(candidate)) {
        std::optional<std::string> match = MatchNoCase(*root, document);
        if (!match) {
            return std::nullopt;
        }
        candidate = *match;
    }
    // The shape checks above cannot see symbolic links; the canonical path shows where one leads.
    std::optional<std::string> canonical = RealPath(candidate);
    // Comparing against root + "/" keeps a sibling such as "/web2" from passing as inside "/web".
    if (!canonical || canonical->compare(0, root->size() + 1, *root + "/") != 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::stat(canonical->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return canonical;
}

std::optional<HttpResponse> StaticFiles::Serve(std::string_view document, const Revalidation& held) const {
    std::optional<std::string> path = Resolve(document);
    // The root is needed again to decide which Cache-Control the path gets.
    std::optional<std::string> root = CanonicalRoot();
    if (!path || !root) {
        return std::nullopt;
    }
    HttpResponse response(200, MimeTypes::ForFile(*path), {});
    response.AddHeader("Content-Disposition", "inline");
    // Uploaded attachments are served under the type their ending names; a browser must not
    // guess another one from the bytes (a "picture" that reads as HTML or script).
    response.AddHeader("X-Content-Type-Options", "nosniff");
    try {
        auto file = std::make_shared<const FileBody>(*path);
        // The validators of the file just opened, so they describe the bytes sent.
        struct stat info {};
        if (::fstat(file->Descriptor(), &info) != 0) {
            return std::nullopt;
        }
        const std::string tag = EntityTag(info);
        response.AddHeader("ETag", tag);
        response.AddHeader("Last-Modified", HttpDate(info.st_mtim.tv_sec));
        response.AddHeader("Cache-Control",
                           IsTemplateFile(*root, *path) ? TemplateCacheControl : RevalidatedCacheControl);
        // The 304 keeps the headers already added and carries no body.
        if (HeldCopyIsCurrent(held, info, tag)) {
            response.SetStatus(304);
            return response;
        }
        // The limit is inclusive: a file of exactly m_memoryLimit bytes is still read into memory.
        if (file->Size() <= m_memoryLimit) {
            response.SetBody(ReadWhole(*file));
        } else {
            response.SetFile(std::move(file));
        }
    } catch (const std::runtime_error&) {
        // Unreadable (permissions) or gone since it was resolved: the same answer as a missing file.
        return std::nullopt;
    }
    return response;
}

}  // namespace web

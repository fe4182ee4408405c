#include "web/http/StaticFiles.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "web/http/MimeTypes.h"

namespace web {

namespace {

std::optional<std::string> RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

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

bool HasForbiddenShape(std::string_view relative) {
    // A trailing "/" names a folder, and folders are never served.
    if (relative.empty() || relative.front() == '/' || relative.back() == '/' ||
        relative.find('\0') != std::string_view::npos || relative.find('\\') != std::string_view::npos) {
        return true;
    }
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
        std::string exact = path + "/" + std::string(segment);
        if (Exists(exact)) {
            path = exact;
            continue;
        }
        std::optional<std::string> match = FindNoCase(path, segment);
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
        ssize_t got =
            ::pread(file.Descriptor(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got <= 0) {
            throw std::runtime_error("cannot read a file under the web folder");
        }
        done += static_cast<std::size_t>(got);
    }
    return bytes;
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
    if (!canonical || canonical->compare(0, root->size() + 1, *root + "/") != 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::stat(canonical->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return canonical;
}

std::optional<HttpResponse> StaticFiles::Serve(std::string_view document) const {
    std::optional<std::string> path = Resolve(document);
    if (!path) {
        return std::nullopt;
    }
    HttpResponse response(200, MimeTypes::ForFile(*path), {});
    response.AddHeader("Content-Disposition", "inline");
    // Uploaded attachments are served under the type their ending names; a browser must not
    // guess another one from the bytes (a "picture" that reads as HTML or script).
    response.AddHeader("X-Content-Type-Options", "nosniff");
    try {
        auto file = std::make_shared<const FileBody>(*path);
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

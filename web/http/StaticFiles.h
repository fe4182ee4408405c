#pragma once
// Files under the web folder, served by a decoded document path and never from outside the folder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "web/http/HttpResponse.h"

namespace web {

class StaticFiles {
public:
    // Files up to this size are read into the response; bigger ones are sent from the open file.
    static constexpr std::uint64_t DefaultMemoryLimit = 64 * 1024;

    explicit StaticFiles(std::string webFolder, std::uint64_t memoryLimit = DefaultMemoryLimit);

    // The canonical path of the regular file that document names under the web folder, nullopt when
    // there is none or the document reaches outside (a ".." segment, a backslash, an absolute path,
    // a NUL byte, a symbolic link leading out). The leading "/" is optional. Names that do not match
    // exactly are matched without regard to ASCII case, as the site's links were written for a
    // case-blind file system.
    std::optional<std::string> Resolve(std::string_view document) const;

    // What a request says of the copy it holds: its If-None-Match and If-Modified-Since headers.
    struct Revalidation {
        std::string ifNoneMatch;
        std::string ifModifiedSince;
    };

    // The file as a response with its MIME type and "inline" disposition; nullopt for not found.
    // Every file carries an ETag and Last-Modified; the templates' files (under Template/) may be
    // kept a day, everything else (uploaded attachments above all, replaceable under the same name)
    // is asked about each time. A copy the request shows to be current is answered 304 without a body.
    std::optional<HttpResponse> Serve(std::string_view document, const Revalidation& held = {}) const;

private:
    std::optional<std::string> CanonicalRoot() const;

    std::string m_webFolder;
    std::uint64_t m_memoryLimit;
};

}  // namespace web

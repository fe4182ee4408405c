#pragma once
// Content types of the files under Web/, by file extension.

#include <string>
#include <string_view>

namespace web {

class MimeTypes {
public:
    static constexpr const char* Default = "application/octet-stream";

    // The content type for a file name by its extension, compared without regard to case; text
    // types carry the character set "gb2312" that the site's files are written in.
    static std::string ForFile(std::string_view fileName);
};

}  // namespace web

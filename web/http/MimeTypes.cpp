/*
 * Gives a file name its content type from the extension of the name's last path part, lowered to
 * ASCII lowercase and looked up in a fixed table of lowercase extensions. Text entries get ";
 * charset=gb2312" appended. A name without a dot, or with an extension the table lacks, gets
 * Default.
 */
#include "web/http/MimeTypes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/AsciiText.h"

namespace web {

namespace {

// isText decides whether the charset is appended; "json" is not marked as text, so its type goes
// out bare.
struct MimeEntry {
    std::string_view extension;
    std::string_view type;
    bool isText;
};

// Searched front to back by ForFile, the first matching extension wins.
constexpr std::array<MimeEntry, 44> MimeTable{{
    {"htm", "text/html", true},
    {"html", "text/html", true},
    {"shtml", "text/html", true},
    {"css", "text/css", true},
    {"js", "application/javascript", true},
    {"txt", "text/plain", true},
    {"xml", "text/xml", true},
    {"csv", "text/csv", true},
    {"json", "application/json", false},
    {"gif", "image/gif", false},
    {"jpg", "image/jpeg", false},
    {"jpeg", "image/jpeg", false},
    {"jpe", "image/jpeg", false},
    {"png", "image/png", false},
    {"bmp", "image/bmp", false},
    {"ico", "image/x-icon", false},
    {"svg", "image/svg+xml", false},
    {"webp", "image/webp", false},
    {"tif", "image/tiff", false},
    {"tiff", "image/tiff", false},
    {"swf", "application/x-shockwave-flash", false},
    {"wmv", "video/x-ms-wmv", false},
    {"wma", "audio/x-ms-wma", false},
    {"asf", "video/x-ms-asf", false},
    {"avi", "video/x-msvideo", false},
    {"mpg", "video/mpeg", false},
    {"mpeg", "video/mpeg", false},
    {"mp4", "video/mp4", false},
    {"flv", "video/x-flv", false},
    {"rm", "application/vnd.rn-realmedia", false},
    {"rmvb", "application/vnd.rn-realmedia-vbr", false},
    {"ra", "audio/x-pn-realaudio", false},
    {"mp3", "audio/mpeg", false},
    {"wav", "audio/wav", false},
    {"mid", "audio/midi", false},
    {"midi", "audio/midi", false},
    {"pdf", "application/pdf", false},
    {"doc", "application/msword", false},
    {"xls", "application/vnd.ms-excel", false},
    {"ppt", "application/vnd.ms-powerpoint", false},
    {"zip", "application/zip", false},
    {"rar", "application/x-rar-compressed", false},
    {"woff", "font/woff", false},
    {"woff2", "font/woff2", false},
}};

}  // namespace

std::string MimeTypes::ForFile(std::string_view fileName) {
    // Only the part after the last slash is searched for a dot, so "dir.d/readme" has no extension
    // and gets Default.
    std::size_t slash = fileName.find_last_of('/');
    std::string_view baseName = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    std::size_t dot = baseName.find_last_of('.');
    if (dot == std::string_view::npos) {
        return Default;
    }
    // "Photo.JPG" gives "jpg", then "image/jpeg". "name." gives an empty extension, which nothing
    // matches.
    std::string extension = core::LowerAscii(baseName.substr(dot + 1));
    for (const MimeEntry& entry : MimeTable) {
        if (entry.extension == extension) {
            std::string type(entry.type);
            // "index.HTML" gives "text/html; charset=gb2312".
            return entry.isText ? type + "; charset=gb2312" : type;
        }
    }
    return Default;
}

}  // namespace web

// Resolves arbitrary documents against a small web folder laid out once in a temporary folder. The
// folder holds real files, a folder, links that stay inside and links that lead out, and a file
// beside the web folder that must never be reached. Whatever Resolve returns must be the canonical
// path of a regular file strictly inside the web folder; anything else aborts.
//
// The first input byte chooses how the rest is read: even, as the document's raw bytes; odd, as a
// list of tokens (path pieces such as "..", "Link", "home.gif") so that the short runs reach the
// interesting shapes without first having to guess the names.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "web/http/StaticFiles.h"

namespace fs = std::filesystem;

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

struct Layout {
    std::string base;  // holds Web/ and the outside file
    std::string web;   // canonical web folder
    std::string outside;
};

void WriteFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Never destroyed: the clean-up at exit still needs the base path after static objects are gone.
const Layout& TheLayout() {
    static const Layout* layout = [] {
        char pattern[] = "/tmp/qn-fuzz-static-XXXXXX";
        Check(::mkdtemp(pattern) != nullptr, "temporary folder");
        Layout made;
        made.base = fs::canonical(pattern).string();
        fs::path web = fs::path(made.base) / "Web";
        WriteFile(web / "index.htm", "<html></html>");
        WriteFile(web / "Template" / "Default" / "Home.gif", "GIF89a");
        WriteFile(web / "Attachment" / "Image" / "a b.JPG", "jpeg");
        made.outside = (fs::path(made.base) / "secret.txt").string();
        WriteFile(made.outside, "outside the web folder");
        WriteFile(fs::path(made.base) / "Webx" / "sibling.htm", "a sibling whose name extends Web");
        fs::create_directory_symlink("../", web / "Up");
        fs::create_directory_symlink(made.base, web / "Base");
        fs::create_symlink(made.outside, web / "Secret.htm");
        fs::create_directory_symlink("../Webx", web / "Sibling");
        fs::create_directory_symlink("Template/Default", web / "Inner");
        fs::create_symlink("index.htm", web / "Index2.htm");
        made.web = fs::canonical(web).string();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(TheLayout().base, ignored);
        });
        return new Layout(std::move(made));
    }();
    return *layout;
}

constexpr std::string_view Tokens[] = {
    "/",           "..",         ".",          "\\",         std::string_view("\0", 1),
    "Up",          "Base",       "Secret.htm", "secret.txt", "Sibling",
    "sibling.htm", "Inner",      "Index2.htm", "index.htm",  "INDEX.HTM",
    "Template",    "template",   "Default",    "DEFAULT",    "Home.gif",
    "home.gif",    "Attachment", "Image",      "a b.JPG",    "A B.jpg",
    "Web",         "Webx",       "%2e%2e",     "//",         "/tmp",
};

std::string DocumentFrom(std::string_view input) {
    if (input.empty() || (static_cast<unsigned char>(input.front()) & 1) == 0) {
        return std::string(input.substr(input.empty() ? 0 : 1));
    }
    std::string document;
    for (char byte : input.substr(1)) {
        document += Tokens[static_cast<unsigned char>(byte) % std::size(Tokens)];
    }
    return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Layout& layout = TheLayout();
    static const web::StaticFiles files(layout.web);

    std::string document = DocumentFrom(std::string_view(reinterpret_cast<const char*>(data), size));
    std::optional<std::string> resolved = files.Resolve(document);
    if (!resolved) {
        return 0;
    }
    const std::string& path = *resolved;
    Check(
        path.size() > layout.web.size() + 1 && path.compare(0, layout.web.size() + 1, layout.web + "/") == 0,
        "the resolved path lies inside the web folder");
    Check(path != layout.outside, "the file beside the web folder is never served");
    std::error_code error;
    Check(fs::canonical(path, error).string() == path && !error, "the resolved path is canonical");
    struct stat info {};
    Check(::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode), "the resolved path is a regular file");
    return 0;
}

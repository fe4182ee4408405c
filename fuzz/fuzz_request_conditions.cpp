// The request headers that choose how a page or file is answered: Accept-Encoding (gzip or not)
// and If-None-Match / If-Modified-Since against a file of a small web folder. The input is split
// at its first two newlines into the three header values. A file is answered 200 with its bytes
// or 304 without any; its own ETag always gives 304; anything else aborts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "web/http/GzipPieces.h"
#include "web/http/StaticFiles.h"

namespace fs = std::filesystem;

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Never destroyed: the clean-up at exit still needs the path after static objects are gone.
const std::string& WebFolder() {
    static const std::string* folder = [] {
        char pattern[] = "/tmp/qn-fuzz-conditions-XXXXXX";
        Check(::mkdtemp(pattern) != nullptr, "temporary folder");
        const fs::path web = fs::path(pattern) / "Web";
        fs::create_directories(web / "Template");
        std::ofstream(web / "Template" / "a.gif", std::ios::binary) << "GIF89a";
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::path(WebFolder()).parent_path(), ignored);
        });
        return new std::string(web.string());
    }();
    return *folder;
}

std::string_view NextLine(std::string_view& input) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const web::StaticFiles files(WebFolder());
    std::string_view input(reinterpret_cast<const char*>(data), size);
    web::AcceptsGzip(NextLine(input));
    const std::string ifNoneMatch(NextLine(input));
    const std::string ifModifiedSince(input);

    auto answer = files.Serve("Template/a.gif", {ifNoneMatch, ifModifiedSince});
    Check(answer.has_value(), "the file is found");
    Check(answer->Status() == 304 ? answer->Body().empty()
                                  : answer->Status() == 200 && answer->Body() == "GIF89a",
          "200 with the bytes or 304 without");
    auto again = files.Serve("Template/a.gif", {answer->Header("ETag"), ifModifiedSince});
    Check(again && again->Status() == 304, "the file's own tag is current");
    return 0;
}

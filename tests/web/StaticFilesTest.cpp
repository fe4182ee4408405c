/*
 * Tests that StaticFiles maps a request document to a real file under the Web folder and to a
 * response. SetUp builds a temporary tree: files inside Web, a secret file and a sibling folder
 * with the same name prefix beside it, and symbolic links both leading out of Web and staying
 * within it. Resolution must ignore case, slashes and dot segments inside Web, and must yield
 * nullopt for each listed way out and for folders or missing files. Serving is checked for content
 * type, nosniff, bodies held in memory for small files and served from the file for large ones,
 * and over a real HTTP server. MimeTypes is checked per extension.
 */
#include "web/http/StaticFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/HttpTestClient.h"
#include "web/http/HttpServer.h"
#include "web/http/MimeTypes.h"
#include "web/http/RequestDecoder.h"

namespace web {
namespace {

namespace fs = std::filesystem;

// A folder holding Web/ with a few files and links, and a secret beside Web/ that must never be served.
class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the buffer must be writable and the
        // path is read back from it after the call.
        std::string pattern = (fs::temp_directory_path() / "qn-static-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_web = m_root / "Web";
        Write("Web/Template/Default/Home.gif", "GIF89a-home");
        Write("Web/index.htm", "<html>index</html>");
        Write("Web/Attachment/Picture/中文.png", "png-bytes");
        // 200 KiB is large enough that Serve answers from the file rather than from memory, as the
        // serving test expects.
        Write("Web/big.wmv", std::string(200 * 1024, 'v'));
        Write("secret.txt", "secret");
        // A folder whose name starts with "Web" catches a containment check that compares only
        // string prefixes: Web-evil must not count as being inside Web.
        Write("Web-evil/x.txt", "sibling folder sharing the prefix");
        // Two links lead outside Web and must be refused. The third points to a file inside Web
        // and must resolve exactly like that file.
        fs::create_symlink(m_root / "secret.txt", m_web / "out.txt");
        fs::create_symlink(m_root / "Web-evil", m_web / "evil");
        fs::create_symlink(m_web / "Template" / "Default" / "Home.gif", m_web / "inlink.gif");
    }

    // remove_all does not follow symbolic links, so it deletes the links themselves along with the
    // whole temporary tree.
    void TearDown() override { fs::remove_all(m_root); }

    void Write(const std::string& relative, const std::string& bytes) {
        fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        // Binary mode keeps the bytes unchanged, so the big file is exactly 200 * 1024 bytes long.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path m_root;
    fs::path m_web;
};

TEST_F(StaticFilesTest, ResolvesFilesInsideTheWebFolderIgnoringCase) {
    StaticFiles files(m_web.string());
    // The expected value is the canonical path, with links and case already settled, so the link
    // inlink.gif must resolve to its target's path.
    const std::string home = fs::canonical(m_web / "Template/Default/Home.gif").string();
    // The leading slash is optional, and "." segments, doubled slashes and differences of case are
    // all ignored.
    for (std::string document : {"/Template/Default/Home.gif", "template/default/home.gif",
                                 "/./Template//Default/HOME.GIF", "/inlink.gif"}) {
        EXPECT_EQ(files.Resolve(document), home) << document;
    }
    // Non-ASCII names match as well. The document passed here is already decoded UTF-8.
    EXPECT_EQ(files.Resolve("/attachment/picture/中文.png"),
              fs::canonical(m_web / "Attachment/Picture/中文.png").string());
}

TEST_F(StaticFilesTest, EveryWayOutOfTheWebFolderIsNotFound) {
    StaticFiles files(m_web.string());
    // The list covers dot segments with slashes and with backslashes, absolute paths, an embedded
    // NUL, links leading outside, a folder, the root, an empty document, a missing file and a
    // trailing slash after a file.
    const std::vector<std::string> documents = {
        "/../secret.txt",
        "/Template/../../secret.txt",
        "/Template/Default/../../../secret.txt",
        "/..",
        "/Template\\..\\..\\secret.txt",
        "/..\\secret.txt",
        "//etc/passwd",
        "/" + (m_root / "secret.txt").string(),
        std::string("/index.htm\0.gif", 15),
        "/out.txt",
        "/evil/x.txt",
        "/Template",
        "/",
        "",
        "/missing.gif",
        "/Template/Default/Home.gif/",
    };
    // Serve must refuse each document as well, not only Resolve.
    for (const std::string& document : documents) {
        EXPECT_EQ(files.Resolve(document), std::nullopt) << document;
        EXPECT_EQ(files.Serve(document), std::nullopt) << document;
    }
    // The dots a browser percent-encodes are decoded once, then refused like plain ones.
    EXPECT_EQ(files.Resolve(DecodeDocument("/%2e%2e/secret.txt")), std::nullopt);
    EXPECT_EQ(files.Resolve(DecodeDocument("/%2E%2E%2Fsecret.txt")), std::nullopt);
    // A Web folder that does not exist resolves nothing.
    EXPECT_EQ(StaticFiles((m_root / "NoWeb").string()).Resolve("/index.htm"), std::nullopt);
}

TEST_F(StaticFilesTest, ServesBytesWithTypeSmallFromMemoryBigFromTheFile) {
    StaticFiles files(m_web.string());
    // The small file comes back with its bytes as the body and a null File().
    std::optional<HttpResponse> gif = files.Serve("/Template/Default/Home.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->Status(), 200);
    EXPECT_EQ(gif->ContentType(), "image/gif");
    EXPECT_EQ(gif->Body(), "GIF89a-home");
    EXPECT_EQ(gif->Header("Content-Disposition"), "inline");
    EXPECT_EQ(gif->File(), nullptr);

    // The 200 KiB file is carried by File(), whose Size() matches the bytes on disk.
    std::optional<HttpResponse> video = files.Serve("/big.wmv");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->ContentType(), "video/x-ms-wmv");
    ASSERT_NE(video->File(), nullptr);
    EXPECT_EQ(video->File()->Size(), 200u * 1024);
    // Neither way may a browser read the bytes as another type than the ending says.
    EXPECT_EQ(gif->Header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(video->Header("X-Content-Type-Options"), "nosniff");
}

TEST_F(StaticFilesTest, FilesGoOverHttpWholeAndHeadGivesTheirLength) {
    // The handler passes the decoded document to Serve. A plain "not found" page for refusals lets
    // the client tell a refusal apart from file content.
    class FileHandler : public IHttpHandler {
    public:
        explicit FileHandler(const std::string& web) : m_files(web) {}
        HttpResponse Handle(const HttpRequest& request) override {
            std::optional<HttpResponse> file = m_files.Serve(request.Document());
            return file ? *file : HttpResponse::Html("not found");
        }

    private:
        StaticFiles m_files;
    } handler(m_web.string());
    HttpServer server(handler);
    // Port 0 lets the system pick a free port, which BoundPort then reports.
    server.SetBinding("127.0.0.1", 0);
    server.Activate();

    testsupport::HttpTestClient client(server.BoundPort());
    testsupport::HttpTestResponse big = client.Request("GET", "/big.wmv");
    EXPECT_EQ(big.Header("Content-Type"), "video/x-ms-wmv");
    // The file-backed body must arrive whole over the socket.
    EXPECT_EQ(big.body, std::string(200 * 1024, 'v'));
    testsupport::HttpTestResponse head = client.Request("HEAD", "/big.wmv");
    // HEAD reports the file's full length in Content-Length and sends no body.
    EXPECT_EQ(head.Header("Content-Length"), std::to_string(200 * 1024));
    EXPECT_EQ(head.body, "");
    testsupport::HttpTestResponse picture =
        client.Request("GET", "/Attachment/Picture/%E4%B8%AD%E6%96%87.png");
    EXPECT_EQ(picture.body, "png-bytes");
    EXPECT_EQ(picture.Header("Content-Type"), "image/png");
    // Encoded dots sent over HTTP end at the handler's not-found page, not at the secret file.
    EXPECT_EQ(client.Request("GET", "/%2e%2e/secret.txt").body, "not found");
}

TEST(MimeTypesTest, TypeByExtensionWithoutRegardToCase) {
    // Text types carry the gb2312 charset and binary types carry none. A folder's dot, an unknown
    // ending or a trailing dot all fall back to MimeTypes::Default.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.htm", "text/html; charset=gb2312"},
        {"A.HTML", "text/html; charset=gb2312"},
        {"s.css", "text/css; charset=gb2312"},
        {"x.js", "application/javascript; charset=gb2312"},
        {"t.txt", "text/plain; charset=gb2312"},
        {"p.gif", "image/gif"},
        {"p.JPG", "image/jpeg"},
        {"p.jpeg", "image/jpeg"},
        {"p.png", "image/png"},
        {"p.bmp", "image/bmp"},
        {"favicon.ico", "image/x-icon"},
        {"f.swf", "application/x-shockwave-flash"},
        {"v.wmv", "video/x-ms-wmv"},
        {"v.rm", "application/vnd.rn-realmedia"},
        {"i.svg", "image/svg+xml"},
        {"dir.d/noext", MimeTypes::Default},
        {"archive.unknown", MimeTypes::Default},
        {"trailingdot.", MimeTypes::Default},
    };
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(MimeTypes::ForFile(name), type) << name;
    }
}

}  // namespace
}  // namespace web

// Cached pages sent gzip-compressed and the web folder's files revalidated, through real requests.

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

#include "tests/support/WebServiceFixture.h"
#include "web/http/GzipPieces.h"

using testsupport::HttpTestClient;
using testsupport::HttpTestResponse;
using CompressedPagesTest = testsupport::WebServiceFixture;

namespace {

// The text of the first gzip member, as a browser reads it; throws when the bytes are not one
// whole, correct member (check sum and length included) with nothing after it.
std::string Gunzip(const std::string& bytes) {
    z_stream stream{};
    if (::inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        throw std::runtime_error("inflateInit2");
    }
    std::string text;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = ::inflate(&stream, Z_NO_FLUSH);
        text.append(buffer, sizeof buffer - stream.avail_out);
    }
    const uInt left = stream.avail_in;
    ::inflateEnd(&stream);
    if (result != Z_STREAM_END || left != 0) {
        throw std::runtime_error("not one whole gzip member: " + std::to_string(result));
    }
    return text;
}

constexpr const char* AcceptGzip = "Accept-Encoding: gzip, deflate, br\r\n";

}  // namespace

TEST_F(CompressedPagesTest, CachedPagesGzippedAreThePlainPagesForGuestsAndUsers) {
    const std::string user = LogIn();
    // A topic page (index filled in), a verified one, a list page, the help page.
    for (const char* target : {"/Topic-0.htm", "/Topic-1.htm", "/topics.htm?page=2", "/Help.htm"}) {
        for (const std::string& cookie : {std::string(), user}) {
            const std::string cookieLine = cookie.empty() ? "" : "Cookie: " + cookie + "\r\n";
            const HttpTestResponse plain = HttpTestClient::Get(port, target, cookieLine);
            if (plain.status != 200) {
                continue;  // the verified topic asks a guest to log in
            }
            // Twice: the first request deflates the page, the second sends what was kept.
            for (int round = 0; round < 2; ++round) {
                const HttpTestResponse zipped = HttpTestClient::Get(port, target, cookieLine + AcceptGzip);
                ASSERT_EQ(zipped.status, 200) << target;
                EXPECT_EQ(zipped.Header("Content-Encoding"), "gzip") << target;
                EXPECT_EQ(zipped.Header("Vary"), "Accept-Encoding") << target;
                EXPECT_LT(zipped.body.size() * 3, plain.body.size() * 2) << target;
                EXPECT_EQ(Gunzip(zipped.body), plain.body) << target << " " << cookie;
            }
            EXPECT_FALSE(plain.HasHeader("Content-Encoding"));
            EXPECT_EQ(plain.Header("Vary"), "Accept-Encoding");
        }
    }
}

TEST_F(CompressedPagesTest, GzipOnlyWhereTheRequestAcceptsIt) {
    const struct {
        const char* header;
        bool accepted;
    } cases[] = {
        {"gzip", true},      {"deflate, GZIP;q=0.5", true}, {"x-gzip", true},
        {"*", true},         {"br;q=1, *;q=0.1", true},     {"", false},
        {"identity", false}, {"gzip;q=0", false},           {"gzip; q=0.000", false},
        {"*;q=0", false},    {"gzip;q=0, *", false},        {"gzipx, br", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(web::AcceptsGzip(c.header), c.accepted) << c.header;
    }
    const HttpTestResponse refused =
        HttpTestClient::Get(port, "/Topic-0.htm", "Accept-Encoding: gzip;q=0, br\r\n");
    EXPECT_FALSE(refused.HasHeader("Content-Encoding"));
    EXPECT_NE(refused.body.find("TopicID"), std::string::npos);
}

TEST_F(CompressedPagesTest, FilesCarryValidatorsAndAnswer304ToACurrentCopy) {
    database.Folder().WriteFile("Web/Attachment/Picture/a.png", "png-bytes");
    const HttpTestResponse picture = HttpTestClient::Get(port, "/Template/Default/Home.gif", "");
    ASSERT_EQ(picture.status, 200);
    EXPECT_EQ(picture.Header("Cache-Control"), "max-age=86400");
    const HttpTestResponse attachment = HttpTestClient::Get(port, "/Attachment/Picture/a.png", "");
    ASSERT_EQ(attachment.status, 200);
    EXPECT_EQ(attachment.Header("Cache-Control"), "no-cache");
    const std::string tag = attachment.Header("ETag");
    const std::string modified = attachment.Header("Last-Modified");
    ASSERT_FALSE(tag.empty());
    ASSERT_FALSE(modified.empty());

    const struct {
        std::string headers;
        int status;
    } cases[] = {
        {"If-None-Match: " + tag + "\r\n", 304},
        {"If-None-Match: \"other\", W/" + tag + "\r\n", 304},
        {"If-None-Match: *\r\n", 304},
        {"If-None-Match: \"other\"\r\n", 200},
        {"If-Modified-Since: " + modified + "\r\n", 304},
        {"If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT\r\n", 200},
        {"If-Modified-Since: yesterday\r\n", 200},
        // The tag decides when both are sent.
        {"If-None-Match: \"other\"\r\nIf-Modified-Since: " + modified + "\r\n", 200},
    };
    for (const auto& c : cases) {
        const HttpTestResponse answer = HttpTestClient::Get(port, "/Attachment/Picture/a.png", c.headers);
        EXPECT_EQ(answer.status, c.status) << c.headers;
        EXPECT_EQ(answer.body, c.status == 304 ? "" : "png-bytes") << c.headers;
        EXPECT_EQ(answer.Header("ETag"), tag) << c.headers;
    }
    // A replaced attachment has a new tag, so the copy a browser holds is no longer current.
    database.Folder().WriteFile("Web/Attachment/Picture/a.png", "new-png-bytes");
    const HttpTestResponse replaced =
        HttpTestClient::Get(port, "/Attachment/Picture/a.png", "If-None-Match: " + tag + "\r\n");
    EXPECT_EQ(replaced.status, 200);
    EXPECT_EQ(replaced.body, "new-png-bytes");
}

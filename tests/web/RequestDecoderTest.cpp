/*
 * Tests the HTTP request decoding functions. AppendParameters splits a query or form body into
 * name and value pairs in their order, percent-decodes them and turns the text into UTF-8 by the
 * form's charset; BodyCharset finds a form's _charset_ field, with GBK when there is none.
 * DecodeDocument decodes a request path once, SplitTarget cuts the target into path and query, and
 * IsFormContentType recognises urlencoded bodies. Bad input raises RequestDecodeError, and too
 * many parameters raises TooManyParametersError.
 */
#include "web/http/RequestDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace web {
namespace {

using Parameters = std::vector<HttpParameter>;

// Decodes into an empty vector with the default charset, which the cases show to be GBK (%D6%D0
// becomes 中).
Parameters Parse(std::string_view encoded, std::size_t maxCount = 100) {
    Parameters parameters;
    AppendParameters(encoded, parameters, maxCount);
    return parameters;
}

TEST(RequestDecoderTest, ParametersKeepOrderAndDecodeByteForByte) {
    struct Case {
        std::string encoded;
        Parameters expected;
    };
    // Duplicates stay in order, empty pairs are dropped, a name without "=" gets an empty value,
    // "+" is a space only before decoding, so %2B stays "+", only the first "=" splits, and a
    // decoded NUL stays inside the value.
    const std::vector<Case> cases = {
        {"b=2&a=1&b=3", {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
        {"a=1&&b=", {{"a", "1"}, {"b", ""}}},
        {"flag", {{"flag", ""}}},
        {"&&&", {}},
        {"", {}},
        {"a+b=c+d%2B", {{"a b", "c d+"}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"=v", {{"", "v"}}},
        {"x=%41%62", {{"x", "Ab"}}},
        {"n=%D6%D0%CE%C4", {{"n", "中文"}}},
        {"%D6%D0=1", {{"中", "1"}}},
        {"v=1%002&w=3",
         {{"v", std::string("1\0"
                            "2",
                            3)},
          {"w", "3"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.encoded), c.expected) << c.encoded;
    }
}

TEST(RequestDecoderTest, FormsSayTheirCharset) {
    // _charset_ must be a whole parameter name, and its value is compared without regard to case;
    // anything else, including an empty body, counts as GBK.
    EXPECT_EQ(BodyCharset("_charset_=UTF-8&a=1"), FormCharset::Utf8);
    EXPECT_EQ(BodyCharset("a=1&_charset_=utf-8"), FormCharset::Utf8);
    EXPECT_EQ(BodyCharset("a=1&_charset_=GBK"), FormCharset::Gbk);
    EXPECT_EQ(BodyCharset("a=1&x_charset_=UTF-8"), FormCharset::Gbk);
    EXPECT_EQ(BodyCharset("a=_charset_=UTF-8"), FormCharset::Gbk);
    EXPECT_EQ(BodyCharset(""), FormCharset::Gbk);
}

TEST(RequestDecoderTest, TextArrivesAsTypedInEitherCharset) {
    struct Case {
        std::string encoded;
        FormCharset charset;
        std::string value;
    };
    const std::vector<Case> cases = {
        // UTF-8 forms: every character as typed, a typed reference stays text.
        {"t=%F0%9F%98%80%F0%A0%AE%B7", FormCharset::Utf8, "😀𠮷"},
        {"t=%E6%9D%8E%26%23128512%3B", FormCharset::Utf8, "李&#128512;"},
        {"t=A%26B", FormCharset::Utf8, "A&B"},
        // Forms of GBK pages cached before: the browser sent what GBK lacks as references.
        {"t=%C0%EE%26%23128512%3B%26%23134071%3B", FormCharset::Gbk, "李😀𠮷"},
        {"t=%26%2350504%3B%26%238482%3B", FormCharset::Gbk, "안™"},
        {"t=A%26B", FormCharset::Gbk, "A&B"},
    };
    for (const Case& c : cases) {
        Parameters parameters;
        // The limit of 10 and the charset are passed explicitly.
        AppendParameters(c.encoded, parameters, 10, c.charset);
        ASSERT_EQ(parameters.size(), 1u) << c.encoded;
        EXPECT_EQ(parameters[0].value, c.value) << c.encoded;
    }
    Parameters parameters;
    // GBK bytes in a UTF-8 form are not valid UTF-8 and are refused, not replaced.
    EXPECT_THROW(AppendParameters("t=%D6%D0", parameters, 10, FormCharset::Utf8), RequestDecodeError);
}

TEST(RequestDecoderTest, MalformedOrInvalidTextIsRefused) {
    // Broken escapes and bytes that are not valid text in the charset, including a lead byte with
    // no trail byte, are refused.
    for (std::string_view encoded : {"a=%", "a=%4", "a=%G1", "%zz=1", "a=%FF%FF", "a=%81", "a=1&b=%D6"}) {
        EXPECT_THROW(Parse(encoded), RequestDecodeError) << encoded;
    }
}

TEST(RequestDecoderTest, ParameterCountIsBounded) {
    // The limit counts every parameter in the vector, including those already there: one plus two
    // exceeds 2.
    EXPECT_THROW(Parse("a&b&c", 2), TooManyParametersError);
    // Empty pairs are not parameters and do not count.
    EXPECT_EQ(Parse("a&&b&&&", 2).size(), 2u);
    Parameters parameters = Parse("a");
    EXPECT_THROW(AppendParameters("b&c", parameters, 2), TooManyParametersError);
}

// A path is decoded only once, so %2541 gives %41 and "+" stays; bytes are read as UTF-8, else as
// GB18030, and bytes neither can read become U+FFFD, so only broken escapes throw.
TEST(RequestDecoderTest, DocumentIsDecodedOnceAndPlusStays) {
    struct Case {
        std::string encoded;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/Topic-3.htm", "/Topic-3.htm"},
        {"/a+b", "/a+b"},
        {"/a%20b", "/a b"},
        {"/%2e%2e/x", "/../x"},
        {"/%2541", "/%41"},
        {"/%E4%B8%AD.gif", "/中.gif"},  // what browsers send: UTF-8
        {"/%D6%D0.gif", "/中.gif"},     // what a GBK client sends
        {"/a%00b", std::string("/a\0b", 4)},
        {"/%A8%BF%FE%50", "/\u01F9\u2E81"},  // beyond the GBK table, within GB18030
        {"/%FF%FF.htm", "/\uFFFD\uFFFD.htm"},
        {"/%D6", "/\uFFFD"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeDocument(c.encoded), c.expected) << c.encoded;
    }
    for (std::string_view encoded : {"/%zz", "/%"}) {
        EXPECT_THROW(DecodeDocument(encoded), RequestDecodeError) << encoded;
    }
}

// The split is at the first "?"; an absolute-form target loses its scheme and host, and when
// nothing follows the host the path becomes "/".
TEST(RequestDecoderTest, TargetSplitsAtFirstQuestionMark) {
    struct Case {
        std::string target;
        std::string path;
        std::string query;
    };
    const std::vector<Case> cases = {
        {"/topics.htm?PageIndex=2", "/topics.htm", "PageIndex=2"},
        {"/a?b=1?c", "/a", "b=1?c"},
        {"/p", "/p", ""},
        {"/p?", "/p", ""},
        {"http://example.org:8080/x?y=1", "/x", "y=1"},
        {"HTTP://example.org", "/", ""},
        {"https://example.org?q", "", "q"},
    };
    for (const Case& c : cases) {
        RequestTarget parts = SplitTarget(c.target);
        EXPECT_EQ(parts.path, c.path) << c.target;
        EXPECT_EQ(parts.query, c.query) << c.target;
    }
}

TEST(RequestDecoderTest, FormContentTypeIsRecognised) {
    // The media type is compared without regard to case and parameters after ";" are ignored, but
    // the type itself must match whole.
    EXPECT_TRUE(IsFormContentType("application/x-www-form-urlencoded"));
    EXPECT_TRUE(IsFormContentType("Application/X-WWW-Form-Urlencoded; charset=GBK"));
    EXPECT_FALSE(IsFormContentType("application/x-www-form-urlencodedX"));
    EXPECT_FALSE(IsFormContentType("multipart/form-data; boundary=x"));
    EXPECT_FALSE(IsFormContentType(""));
}

}  // namespace
}  // namespace web

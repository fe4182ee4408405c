// Tests of escaping for SQL, scripts and HTML.

#include <gtest/gtest.h>

#include "core/TextEscaping.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Escaping

TEST(TextEscapingEscape, EscapeQuotes) {
    EXPECT_EQ(core::EscapeQuotes(""), "");
    EXPECT_EQ(core::EscapeQuotes("abc"), "abc");
    // Only double quotes are doubled; a single quote passes through unchanged, as do multibyte
    // characters.
    EXPECT_EQ(core::EscapeQuotes("a\"b"), "a\"\"b");
    EXPECT_EQ(core::EscapeQuotes("\"\""), "\"\"\"\"");
    EXPECT_EQ(core::EscapeQuotes("it's"), "it's");
    EXPECT_EQ(core::EscapeQuotes("问\"卷"), "问\"\"卷");
}

TEST(TextEscapingEscape, EscapeForScript) {
    EXPECT_EQ(core::EscapeForScript(""), "");
    EXPECT_EQ(core::EscapeForScript("a\"b"), "a\\\"b");
    // A CRLF pair becomes a single <br>, not two.
    EXPECT_EQ(core::EscapeForScript("line1\r\nline2"), "line1<br>line2");
    // A lone line break, a backslash or "</" would otherwise break the script string or element.
    EXPECT_EQ(core::EscapeForScript("a\nb\rc"), "a<br>b<br>c");
    EXPECT_EQ(core::EscapeForScript("C:\\dir\\"), "C:\\\\dir\\\\");
    // Only the slash of "</" is escaped, enough to keep the text from closing the script element.
    EXPECT_EQ(core::EscapeForScript("</script>"), "<\\/script>");
    EXPECT_EQ(core::EscapeForScript("\"\r\n\""), "\\\"<br>\\\"");
    EXPECT_EQ(core::EscapeForScript("标题"), "标题");
}

TEST(TextEscapingEscape, HtmlEscape) {
    EXPECT_EQ(core::HtmlEscape(""), "");
    EXPECT_EQ(core::HtmlEscape("<a href=\"x\">&'</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(core::HtmlEscape("单选 A,B"), "单选 A,B");
    // An existing entity is escaped again, because the function does not detect text that is
    // already escaped.
    EXPECT_EQ(core::HtmlEscape("&amp;"), "&amp;amp;");
}

}  // namespace

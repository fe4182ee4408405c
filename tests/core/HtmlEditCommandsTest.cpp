// Tests of the HTML text editor's tool bar commands.

#include <gtest/gtest.h>

#include "core/authoring/HtmlEditCommands.h"

namespace {

using namespace core::authoring;

// Each tag command trims blanks and line breaks from the selection before wrapping it. An empty or
// all-blank selection returns an empty optional. Blank ignores the selection entirely, and Table
// puts the trimmed selection, even an empty one, into a single cell.
TEST(HtmlEditCommands, WrapTheTrimmedSelectionOrChangeNothing) {
    EXPECT_EQ(HtmlCommandText(HtmlCommand::Bold, "  word \r\n"), "<b>word</b>");
    EXPECT_EQ(HtmlCommandText(HtmlCommand::Italic, "x"), "<i>x</i>");
    EXPECT_EQ(HtmlCommandText(HtmlCommand::Underline, "x"), "<u>x</u>");
    EXPECT_EQ(HtmlCommandText(HtmlCommand::Sup, "2"), "<sup>2</sup>");
    EXPECT_EQ(HtmlCommandText(HtmlCommand::Sub, "2"), "<sub>2</sub>");
    for (HtmlCommand command : {HtmlCommand::Bold, HtmlCommand::Italic, HtmlCommand::Underline,
                                HtmlCommand::Sup, HtmlCommand::Sub}) {
        // The command's number is streamed so that a failure names which command returned text.
        EXPECT_FALSE(HtmlCommandText(command, "")) << static_cast<int>(command);
        EXPECT_FALSE(HtmlCommandText(command, "   ")) << static_cast<int>(command);
    }
    EXPECT_EQ(HtmlCommandText(HtmlCommand::Blank, "gone"), "&nbsp;");
    EXPECT_EQ(HtmlCommandText(HtmlCommand::Blank, ""), "&nbsp;");
    EXPECT_EQ(HtmlCommandText(HtmlCommand::Table, ""), "<table border=0><tr><td></td></tr></table>");
    EXPECT_EQ(HtmlCommandText(HtmlCommand::Table, " a "), "<table border=0><tr><td>a</td></tr></table>");
}

// A colour prints as uppercase hex with two digits per channel, so 10, 171 and 1 become 0A, AB and
// 01. Without a chosen colour the trimmed selection comes back bare. An empty selection gives no
// result even with a colour.
TEST(HtmlEditCommands, FontColor) {
    EXPECT_EQ(HtmlColorText({255, 255, 255}), "#FFFFFF");
    EXPECT_EQ(HtmlColorText({255, 0, 0}), "#FF0000");
    EXPECT_EQ(HtmlColorText({10, 171, 1}), "#0AAB01");
    EXPECT_EQ(FontColorText(" red ", core::RgbColor{255, 0, 0}), "<font color=\"#FF0000\">red</font>");
    EXPECT_EQ(FontColorText(" red ", std::nullopt), "red");
    EXPECT_FALSE(FontColorText("", core::RgbColor{255, 0, 0}));
}

// Both the selection and the address are trimmed. A double quote inside the address becomes %22,
// so it cannot close the href attribute. Only http or https with something after the scheme is
// linked; any other address, or none, returns the trimmed selection unwrapped. A blank selection
// returns nothing.
TEST(HtmlEditCommands, Links) {
    EXPECT_EQ(LinkText(" site ", std::string(" http://example.org/ ")),
              "<a href=\"http://example.org/\" target=\"_blank\">site</a>");
    EXPECT_EQ(LinkText("site", std::string("https://example.org/a\"b")),
              "<a href=\"https://example.org/a%22b\" target=\"_blank\">site</a>");
    for (const char* refused :
         {"http://", "  http://  ", "", "ftp://x", "javascript:alert(1)", "example.org"}) {
        EXPECT_EQ(LinkText(" site ", std::string(refused)), "site") << refused;
    }
    EXPECT_EQ(LinkText(" site ", std::nullopt), "site");
    EXPECT_FALSE(LinkText("  ", std::string("http://example.org")));
}

}  // namespace

/*
 * Tests ReadTemplateSources, which reads the .htm files of a folder into a map from file name to
 * text, replacing each line that is only an include directive with the named file's text. A
 * directive placed inside other text is left as written, and other files such as .inc and .txt are
 * not returned. Missing, outside and non-UTF-8 files make it throw runtime_error, whose message is
 * checked for a reason. The real site folder must yield 14 expanded, complete templates.
 */
#include <gtest/gtest.h>

#include "tests/support/TempProgramFolder.h"
#include "web/TemplateSources.h"

TEST(TemplateSources, IncludeLinesStandForTheSharedFile) {
    testsupport::TempProgramFolder folder;
    folder.WriteFile("t/_head.inc", "<html><style>x</style>\r\n");
    // The directive line and its CRLF give way to the included text, which brings its own CRLF, so
    // the line break is not doubled.
    folder.WriteFile("t/A.htm", "<!--#include _head.inc-->\r\n<title>A</title>\r\n");
    folder.WriteFile("t/B.htm", "<title>B <!--#include _head.inc--></title>\n");
    folder.WriteFile("t/notes.txt", "not a template");
    const auto templates = web::ReadTemplateSources(folder.Folder() + "t");
    // Only A.htm and B.htm are returned: _head.inc and notes.txt are not templates.
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates.at("A.htm"), "<html><style>x</style>\r\n<title>A</title>\r\n");
    EXPECT_EQ(templates.at("B.htm"), "<title>B <!--#include _head.inc--></title>\n")
        << "only a whole line includes";
}

TEST(TemplateSources, RefusesMissingForeignAndNonUtf8Files) {
    // Each case pairs a template's text with a phrase that the error message must contain.
    const char* cases[][2] = {
        {"<!--#include missing.inc-->\n", "missing.inc"},
        {"<!--#include ../secret.inc-->\n", "another folder"},
        {"\xB5\xA5\n", "not UTF-8"},
    };
    for (const auto& [text, reason] : cases) {
        testsupport::TempProgramFolder folder;
        // secret.inc exists beside t, so the "../secret.inc" case is refused for leaving the
        // folder, not for being missing.
        folder.WriteFile("secret.inc", "outside");
        folder.WriteFile("t/A.htm", text);
        try {
            web::ReadTemplateSources(folder.Folder() + "t");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    }
}

TEST(TemplateSources, EveryTemplateOfTheSiteIsCompleteAfterExpansion) {
    const auto templates = web::ReadTemplateSources(std::string(QN_SOURCE_DIR) + "/site/templates");
    // Each expanded site template must have no directive left and must contain the gb2312 charset,
    // the viewport meta tag and a closing html tag.
    EXPECT_EQ(templates.size(), 14u);
    for (const auto& [name, text] : templates) {
        EXPECT_EQ(text.find("<!--#include"), std::string::npos) << name;
        EXPECT_NE(text.find("charset=gb2312"), std::string::npos) << name;
        EXPECT_NE(text.find("name=\"viewport\""), std::string::npos) << name;
        EXPECT_NE(text.find("</html>"), std::string::npos) << name;
    }
}

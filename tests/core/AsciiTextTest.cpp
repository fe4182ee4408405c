// Tests of the plain ASCII text routines.

#include <gtest/gtest.h>

#include <string>

#include "core/AsciiText.h"

namespace {

// ---------------------------------------------------------------------------------------------
// ReplaceAll

struct ReplaceCase {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* result;
};

// Parameterised over ReplaceCase, so each entry in the value list below runs as its own test.
class AsciiTextReplaceAll : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(AsciiTextReplaceAll, Replaces) {
    const auto& c = GetParam();
    // ReplaceAll edits the string it is given, so the literal is copied into a std::string first.
    std::string text = c.text;
    core::ReplaceAll(text, c.pattern, c.replacement);
    EXPECT_EQ(text, c.result);
}

// Matches are taken left to right and do not overlap. With "aaa", "aa" is replaced at the start
// and the scan resumes at the last "a", which cannot match, giving "ba". Matching is case
// sensitive ("xAx" is left alone). An empty pattern, or one longer than the text, changes nothing.
// Multibyte UTF-8 patterns are matched as plain byte sequences.
INSTANTIATE_TEST_SUITE_P(
    AsciiText, AsciiTextReplaceAll,
    ::testing::Values(ReplaceCase{"<p>#内容#</p><div>#内容#</div>", "#内容#", "正文",
                                  "<p>正文</p><div>正文</div>"},
                      ReplaceCase{"abc", "x", "y", "abc"}, ReplaceCase{"", "x", "y", ""},
                      ReplaceCase{"aaa", "aa", "b", "ba"}, ReplaceCase{"aaaa", "aa", "b", "bb"},
                      ReplaceCase{"abab", "ab", "", ""}, ReplaceCase{"ab", "ab", "abab", "abab"},
                      ReplaceCase{"xAx", "a", "b", "xAx"}, ReplaceCase{"a.b.c", ".", "..", "a..b..c"},
                      ReplaceCase{"abc", "", "x", "abc"}, ReplaceCase{"ab", "abc", "x", "ab"},
                      ReplaceCase{"#a##b#", "#", "%", "%a%%b%"}));

TEST(AsciiTextReplaceAll, AbsentPatternLeavesTextByteForByte) {
    // The length argument keeps the embedded NUL and the high bytes, which a C-string constructor
    // would cut off at the NUL.
    std::string text("a\0b\xff\xfe 单", 8);
    const std::string before = text;
    core::ReplaceAll(text, "#内容#", "x");
    EXPECT_EQ(text, before);
}

TEST(AsciiTextReplaceAll, ReplacementIsNotRescanned) {
    std::string text = "#A#";
    // The inserted text contains the pattern twice; the result holds only one copy of it, because
    // scanning resumes after the inserted text.
    core::ReplaceAll(text, "#A#", "#A##A#");
    EXPECT_EQ(text, "#A##A#");
}

// ---------------------------------------------------------------------------------------------
// ExtractBetween

struct BetweenCase {
    const char* text;
    const char* start;
    const char* end;
    const char* result;
};

class AsciiTextExtractBetween : public ::testing::TestWithParam<BetweenCase> {};

// The streamed text prints the three inputs when the comparison fails, because parameterised test
// names do not show them.
TEST_P(AsciiTextExtractBetween, Extracts) {
    const auto& c = GetParam();
    EXPECT_EQ(core::ExtractBetween(c.text, c.start, c.end), c.result)
        << '"' << c.text << "\" \"" << c.start << "\" \"" << c.end << '"';
}

// The start marker is found regardless of case ("Topic-", "TOPIC-"). The end marker may be a
// prefix of a longer suffix (".htm" within ".html"). A missing end gives "". Worked missing-start
// case: "abcdef" with "xy" is read from index 1, one less than the length of "xy", up to "e" at
// index 4, giving "bcd".
INSTANTIATE_TEST_SUITE_P(
    AsciiText, AsciiTextExtractBetween,
    ::testing::Values(
        BetweenCase{"topic-12.htm", "topic-", ".htm", "12"}, BetweenCase{"topic-.htm", "topic-", ".htm", ""},
        BetweenCase{"Topic-3.htm", "topic-", ".htm", "3"}, BetweenCase{"/TOPIC-7.HTM", "topic-", ".htm", "7"},
        BetweenCase{"topic-12.html", "topic-", ".htm", "12"}, BetweenCase{"topic-12", "topic-", ".htm", ""},
        BetweenCase{"", "topic-", ".htm", ""}, BetweenCase{"   ", "a", "b", ""},
        // The end marker is searched only after the start marker.
        BetweenCase{".htm topic-5.htm", "topic-", ".htm", "5"}, BetweenCase{"a[b]c[d]", "[", "]", "b"},
        // A missing start counts as position 0: the text from the length of start.
        BetweenCase{"abcdef", "xy", "e", "bcd"}, BetweenCase{"abcdef", "xyz", "c", ""},
        // An empty marker finds nothing.
        BetweenCase{"abc", "", "c", ""}, BetweenCase{"abc", "a", "", ""},
        BetweenCase{"问卷-甲乙.htm", "问卷-", ".htm", "甲乙"}));

// ---------------------------------------------------------------------------------------------
// Trim

TEST(AsciiTextTrim, RemovesOuterBlanksAndControlCharactersOnly) {
    EXPECT_EQ(core::Trim(""), "");
    EXPECT_EQ(core::Trim(" \t\r\n"), "");
    // The leading control byte and the trailing line ending are removed, while the spaces inside
    // are kept.
    EXPECT_EQ(core::Trim("\x01 中 文 \r\n"), "中 文");
    EXPECT_EQ(core::Trim("a"), "a");
}

}  // namespace

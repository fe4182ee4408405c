// Tests of the shared text routines.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/TextHelpers.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using core::TFArray;
using core::TSArray;

// ---------------------------------------------------------------------------------------------
// IsNumber

struct NumberCase {
    // Text handed to core::IsNumber. As a C string it cannot hold an embedded NUL, so that case
    // has its own test, EmbeddedNulIsNotANumber.
    const char* text;
    bool number;
};

// Each NumberCase in the list below runs as a separate test instance. The failure message quotes
// the text so that leading or trailing blanks stay visible.
class TextHelpersIsNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextHelpersIsNumber, FollowsTheGrammar) {
    EXPECT_EQ(core::IsNumber(GetParam().text), GetParam().number) << '"' << GetParam().text << '"';
}

// Leading spaces are accepted, but trailing spaces, a tab, a comma, a hex prefix and full-width
// digits are not. Digits on either side of the dot may be missing, so ".", "-." and "e5" count as
// numbers. An exponent marker still needs its own digits: "5e" and "5e+" fail, and so does "e"
// alone.
INSTANTIATE_TEST_SUITE_P(
    TextHelpers, TextHelpersIsNumber,
    ::testing::Values(NumberCase{"", false}, NumberCase{" ", false}, NumberCase{"   ", false},
                      NumberCase{"12", true}, NumberCase{" 12", true}, NumberCase{"   12", true},
                      NumberCase{"12 ", false}, NumberCase{"1.5", true}, NumberCase{"-", false},
                      NumberCase{"+", false}, NumberCase{"-3", true}, NumberCase{"+3", true},
                      NumberCase{"1.", true}, NumberCase{".5", true}, NumberCase{".", true},
                      NumberCase{"-.", true}, NumberCase{"5e3", true}, NumberCase{"5E3", true},
                      NumberCase{"5e+3", true}, NumberCase{"5e-3", true}, NumberCase{"e5", true},
                      NumberCase{"-e5", true}, NumberCase{"e", false}, NumberCase{"5e", false},
                      NumberCase{"5e+", false}, NumberCase{"1,5", false}, NumberCase{"1.5.2", false},
                      NumberCase{"--1", false}, NumberCase{"- 1", false}, NumberCase{"\t1", false},
                      NumberCase{"0x10", false}, NumberCase{"1e5.5", false}, NumberCase{"１２", false},
                      NumberCase{"12a", false}, NumberCase{"a12", false}));

TEST(TextHelpersIsNumber, EmbeddedNulIsNotANumber) {
    // The explicit length 3 keeps the trailing NUL inside the view. Reading only up to the NUL
    // would see "12" and accept it.
    EXPECT_FALSE(core::IsNumber(std::string_view("12\0", 3)));
}

// ---------------------------------------------------------------------------------------------
// SplitText, SplitToStrings

struct SplitCase {
    const char* text;
    char separator;
    std::vector<std::string> items;
};

class TextHelpersSplitToStrings : public ::testing::TestWithParam<SplitCase> {};

// The expected items compare as a whole vector, so both a missing item and an extra empty item
// fail the case.
TEST_P(TextHelpersSplitToStrings, GivesTheItems) {
    const auto& c = GetParam();
    EXPECT_EQ(core::SplitToStrings(c.text, c.separator), c.items) << '"' << c.text << '"';
}

// Text made only of blanks or line breaks gives no items at all. Non-blank text with n separators
// gives n + 1 items, so "," gives two empty items and ",," gives three.
INSTANTIATE_TEST_SUITE_P(
    TextHelpers, TextHelpersSplitToStrings,
    ::testing::Values(SplitCase{"", ',', {}}, SplitCase{"   ", ',', {}}, SplitCase{" \t\r\n ", ',', {}},
                      SplitCase{"A,B", ',', {"A", "B"}}, SplitCase{"A,,B", ',', {"A", "", "B"}},
                      SplitCase{",A", ',', {"", "A"}}, SplitCase{"A,", ',', {"A", ""}},
                      SplitCase{"A", ',', {"A"}}, SplitCase{",", ',', {"", ""}},
                      SplitCase{",,", ',', {"", "", ""}}, SplitCase{"A`B`", '`', {"A", "B", ""}},
                      SplitCase{"A`B`C", '`', {"A", "B", "C"}},
                      // Blanks inside items are kept (no white-space set); only CR and LF start-skips apply.
                      SplitCase{" A , B ", ',', {" A ", " B "}},
                      // Line breaks end items and are skipped at the start of the next one.
                      SplitCase{"A\r\nB", ',', {"A", "B"}}, SplitCase{"A\nB", ',', {"A", "B"}},
                      SplitCase{"A\r\n", ',', {"A"}}, SplitCase{"A,\r\nB", ',', {"A", "B"}},
                      // Quotes swallow separators; the quote characters stay part of the item.
                      SplitCase{"x\"y,z", ',', {"x\"y,z"}}, SplitCase{"\"a,b\",c", ',', {"\"a,b\"", "c"}},
                      SplitCase{"'a,b',c", ',', {"'a,b'", "c"}},
                      SplitCase{"\"a'b,c\",d", ',', {"\"a'b,c\"", "d"}},
                      SplitCase{"\"a\nb\",c", ',', {"\"a\nb\"", "c"}},
                      // Step 6 looks at the last character of the text, even when a quote swallowed it.
                      SplitCase{"\",", ',', {"\",", ""}},
                      // UTF-8 text is kept whole.
                      SplitCase{"单选`多选`特殊单选", '`', {"单选", "多选", "特殊单选"}},
                      SplitCase{"<b>甲</b>`乙`", '`', {"<b>甲</b>", "乙", ""}}));

// SplitText appends after whatever the list already holds and returns only how many items it
// added: 3 here, not the list size of 4. The second argument is a set of separator characters, so
// both ',' and ';' split.
TEST(TextHelpersSplitText, AppendsAndCounts) {
    TSArray list{"kept"};
    EXPECT_EQ(core::SplitText("A,B;C", ",;", "", list), 3);
    EXPECT_EQ(list, (TSArray{"kept", "A", "B", "C"}));
}

// Text of only blanks and control characters (0x01, tab) counts as blank even with an empty
// white-space set. Nothing is appended and 0 is returned.
TEST(TextHelpersSplitText, BlankTextLeavesListUntouched) {
    TSArray list{"kept"};
    EXPECT_EQ(core::SplitText(" \x01\t ", ",", "", list), 0);
    EXPECT_EQ(list, (TSArray{"kept"}));
}

TEST(TextHelpersSplitText, WhiteSpaceSkippedAtItemStartOnly) {
    TSArray list;
    // The third argument is the white-space set. Spaces are skipped before "A" and before "C", but
    // the space inside "A B" is kept.
    EXPECT_EQ(core::SplitText("  A B,  C", ",", " ", list), 2);
    EXPECT_EQ(list, (TSArray{"A B", "C"}));
}

TEST(TextHelpersSplitText, WhiteSpaceRunToTheEndGivesNoItem) {
    TSArray list;
    // After the comma only spaces remain, and skipping them reaches the end of the text. No empty
    // trailing item is made, so the count stays 1, unlike the "A," case of SplitToStrings, which
    // has no white-space set.
    EXPECT_EQ(core::SplitText("A,  ", ",", " ", list), 1);
    EXPECT_EQ(list, (TSArray{"A"}));
}

TEST(TextHelpersSplitText, NonAsciiSeparatorBytesNeverSplitACharacter) {
    // "甲" is E7 94 B2; a separator set holding one of its bytes must not cut it.
    TSArray list;
    // The separator set holds one byte of the first character plus the comma. Only the comma
    // splits, so both multi-byte characters come back whole.
    EXPECT_EQ(core::SplitText("甲,乙", "\x94,", "", list), 2);
    EXPECT_EQ(list, (TSArray{"甲", "乙"}));
}

// ---------------------------------------------------------------------------------------------
// SplitToFloats

TEST(TextHelpersSplitToFloats, ReadsNumbers) {
    // Each item is read as a double, and a leading blank before an item (" 7") is accepted. Empty
    // or blank text gives an empty array rather than an error.
    EXPECT_EQ(core::SplitToFloats("1,2.5", ','), (TFArray{1.0, 2.5}));
    EXPECT_EQ(core::SplitToFloats("5`3`0", '`'), (TFArray{5.0, 3.0, 0.0}));
    EXPECT_EQ(core::SplitToFloats("-1.5`+2`.5`1.`1e2` 7", '`'), (TFArray{-1.5, 2.0, 0.5, 1.0, 100.0, 7.0}));
    // "e5" passes IsNumber, so it is accepted here and reads as 0.
    EXPECT_EQ(core::SplitToFloats("e5", '`'), (TFArray{0.0}));
    EXPECT_TRUE(core::SplitToFloats("", '`').empty());
    EXPECT_TRUE(core::SplitToFloats("  ", '`').empty());
}

TEST(TextHelpersSplitToFloats, RejectsItemsThatAreNotNumbers) {
    // Every text holds at least one refused item: empty items around a comma, a trailing blank, a
    // semicolon that is not the separator, a trailing letter, or 1e999, which is beyond the range
    // of a double.
    for (const char* text : {"1,,2", "1,", ",1", "1,a", "1,2 ", "1;2", "1,2,3x", "1,1e999"}) {
        EXPECT_THROW(core::SplitToFloats(text, ','), std::invalid_argument) << text;
    }
}

TEST(TextHelpersSplitToFloats, ErrorNamesTheItem) {
    try {
        // The item "abc" must appear in the message. FAIL catches the case where the call returns
        // without throwing.
        core::SplitToFloats("1`abc`2", '`');
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("abc"), std::string::npos) << e.what();
    }
}

TEST(TextHelpersSplitToFloats, DotIsTheDecimalSeparatorWhateverTheLocale) {
    // The locale name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A locale with a decimal comma, when the machine has one; the C locale otherwise.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // Under a decimal-comma locale, locale-aware conversion of "2.5" would stop at the dot. These
    // expectations require both reading and FormatNumber to use the dot.
    EXPECT_EQ(core::SplitToFloats("2.5`0.25", '`'), (TFArray{2.5, 0.25}));
    EXPECT_EQ(core::FormatNumber(2.5), "2.5");
    // The locale is restored whether or not the switch worked, so later tests run in the locale
    // they started with.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!switched)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed; checked in the current locale only";
}

// ---------------------------------------------------------------------------------------------
// ReplaceAll

struct ReplaceCase {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* result;
};

class TextHelpersReplaceAll : public ::testing::TestWithParam<ReplaceCase> {};

// Each case works on a copy, because ReplaceAll edits the string in place.
TEST_P(TextHelpersReplaceAll, Replaces) {
    const auto& c = GetParam();
    std::string text = c.text;
    core::ReplaceAll(text, c.pattern, c.replacement);
    EXPECT_EQ(text, c.result);
}

// Matching runs left to right without overlap: in "aaa" the first two a's become "b" and the third
// stays, giving "ba". An empty pattern or one longer than the text changes nothing. Matching is
// case-sensitive, so "a" does not match "A".
INSTANTIATE_TEST_SUITE_P(
    TextHelpers, TextHelpersReplaceAll,
    ::testing::Values(ReplaceCase{"<p>#内容#</p><div>#内容#</div>", "#内容#", "正文",
                                  "<p>正文</p><div>正文</div>"},
                      ReplaceCase{"abc", "x", "y", "abc"}, ReplaceCase{"", "x", "y", ""},
                      ReplaceCase{"aaa", "aa", "b", "ba"}, ReplaceCase{"aaaa", "aa", "b", "bb"},
                      ReplaceCase{"abab", "ab", "", ""}, ReplaceCase{"ab", "ab", "abab", "abab"},
                      ReplaceCase{"xAx", "a", "b", "xAx"}, ReplaceCase{"a.b.c", ".", "..", "a..b..c"},
                      ReplaceCase{"abc", "", "x", "abc"}, ReplaceCase{"ab", "abc", "x", "ab"},
                      ReplaceCase{"#a##b#", "#", "%", "%a%%b%"}));

TEST(TextHelpersReplaceAll, AbsentPatternLeavesTextByteForByte) {
    // The explicit length 8 keeps the embedded NUL and the bytes that are not valid UTF-8 inside
    // the string. Each byte must survive when the pattern is absent.
    std::string text("a\0b\xff\xfe 单", 8);
    const std::string before = text;
    core::ReplaceAll(text, "#内容#", "x");
    EXPECT_EQ(text, before);
}

TEST(TextHelpersReplaceAll, ReplacementIsNotRescanned) {
    std::string text = "#A#";
    // The search resumes after the inserted text. Rescanning it would find "#A#" again inside
    // "#A##A#" and never finish.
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

class TextHelpersExtractBetween : public ::testing::TestWithParam<BetweenCase> {};

// The message quotes all three inputs, so an empty marker is visible in a failure.
TEST_P(TextHelpersExtractBetween, Extracts) {
    const auto& c = GetParam();
    EXPECT_EQ(core::ExtractBetween(c.text, c.start, c.end), c.result)
        << '"' << c.text << "\" \"" << c.start << "\" \"" << c.end << '"';
}

// Markers match regardless of case ("Topic-" and "/TOPIC-7.HTM" both work). Text may follow the
// end marker (".html"), and a missing end marker gives "".
INSTANTIATE_TEST_SUITE_P(
    TextHelpers, TextHelpersExtractBetween,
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
// OptionLetter, LetterIndex

TEST(TextHelpersLetters, RoundTrip) {
    // Covers all 26 indexes in both directions: OptionLetter(k) is the k-th capital letter, and
    // LetterIndex maps it back to k.
    for (int k = 0; k < 26; ++k) {
        EXPECT_EQ(core::LetterIndex(core::OptionLetter(k)), k);
        EXPECT_EQ(core::OptionLetter(k), std::string(1, static_cast<char>('A' + k)));
    }
}

// Indexes outside 0..25 give an empty string. LetterIndex accepts lower case but needs exactly one
// ASCII letter. It refuses '@' and '[', the characters just before 'A' and just after 'Z', and the
// multi-byte "甲".
TEST(TextHelpersLetters, Edges) {
    EXPECT_EQ(core::OptionLetter(-1), "");
    EXPECT_EQ(core::OptionLetter(26), "");
    EXPECT_EQ(core::LetterIndex("a"), 0);
    EXPECT_EQ(core::LetterIndex("z"), 25);
    EXPECT_EQ(core::LetterIndex("AB"), -1);
    EXPECT_EQ(core::LetterIndex(" A"), -1);
    EXPECT_EQ(core::LetterIndex("A "), -1);
    EXPECT_EQ(core::LetterIndex(""), -1);
    EXPECT_EQ(core::LetterIndex("1"), -1);
    EXPECT_EQ(core::LetterIndex("@"), -1);
    EXPECT_EQ(core::LetterIndex("["), -1);
    EXPECT_EQ(core::LetterIndex("甲"), -1);
}

// ---------------------------------------------------------------------------------------------
// ParseDateTime, FormatDateTime, NowText

TEST(TextHelpersDate, ReadsDateAndTime) {
    // The tm fields follow the C conventions: tm_year counts from 1900 (124 is 2024) and tm_mon
    // from 0 (1 is February). tm_yday is also filled, and 59 is 29 February counting 1 January as
    // 0.
    const std::tm t = core::ParseDateTime("2024-02-29 13:05:09");
    EXPECT_EQ(t.tm_year, 124);
    EXPECT_EQ(t.tm_mon, 1);
    EXPECT_EQ(t.tm_mday, 29);
    EXPECT_EQ(t.tm_hour, 13);
    EXPECT_EQ(t.tm_min, 5);
    EXPECT_EQ(t.tm_sec, 9);
    EXPECT_EQ(t.tm_wday, 4);  // a Thursday
    EXPECT_EQ(t.tm_yday, 59);
    EXPECT_EQ(core::FormatDateTime(t), "2024-02-29 13:05:09");
}

TEST(TextHelpersDate, DateOnlyIsMidnight) {
    // 2009 is not a leap year, so 31 December has day index 364. Weekday 4 is Thursday, counting
    // Sunday as 0.
    const std::tm t = core::ParseDateTime("2009-12-31");
    EXPECT_EQ(core::FormatDateTime(t), "2009-12-31 00:00:00");
    EXPECT_EQ(t.tm_wday, 4);
    EXPECT_EQ(t.tm_yday, 364);
}

TEST(TextHelpersDate, SingleDigitFields) {
    // Month, day and hour may have one digit, and output pads each to two digits.
    EXPECT_EQ(core::FormatDateTime(core::ParseDateTime("2009-1-5 7:08:09")), "2009-01-05 07:08:09");
    EXPECT_EQ(core::FormatDateTime(core::ParseDateTime("2009-1-5")), "2009-01-05 00:00:00");
}

TEST(TextHelpersDate, RejectsOtherTexts) {
    // Refused texts include impossible dates (29 February in a non-leap year, 31 April) and
    // out-of-range times (hour 24, minute or second 60). Also refused: missing seconds, other
    // separators, a two-digit year, a three-digit month, and any leading, trailing or doubled
    // blank. The last case shows that minutes and seconds need two digits, even though the hour
    // may have one.
    for (const char* text : {"",
                             " ",
                             "2009",
                             "2009-01",
                             "2009-13-01",
                             "2009-00-10",
                             "2009-02-29",
                             "2009-04-31",
                             "2009-01-01 ",
                             "2009-01-01 24:00:00",
                             "2009-01-01 12:60:00",
                             "2009-01-01 12:00:60",
                             "2009-01-01 12:00",
                             "2009/01/01",
                             "09-01-01",
                             "2009-01-01T12:00:00",
                             "2009-01-01 12:00:00x",
                             " 2009-01-01",
                             "2009-001-01",
                             "2009-01-01  12:00:00",
                             "abcd-ef-gh",
                             "2009-1-1 1:1:1"}) {
        EXPECT_THROW(core::ParseDateTime(text), std::invalid_argument) << '"' << text << '"';
    }
}

TEST(TextHelpersDate, NowTextReadsBack) {
    const std::string now = core::NowText();
    // NowText has the 19-character form "YYYY-MM-DD HH:MM:SS". Parsing it and formatting it again
    // must give the same text.
    ASSERT_EQ(now.size(), 19u);
    EXPECT_EQ(core::FormatDateTime(core::ParseDateTime(now)), now);
}

// ---------------------------------------------------------------------------------------------
// IsValidIPv4

struct IpCase {
    const char* text;
    bool valid;
};

class TextHelpersIsValidIPv4 : public ::testing::TestWithParam<IpCase> {};

TEST_P(TextHelpersIsValidIPv4, Decides) {
    EXPECT_EQ(core::IsValidIPv4(GetParam().text), GetParam().valid) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    TextHelpers, TextHelpersIsValidIPv4,
    ::testing::Values(IpCase{"127.0.0.1", true}, IpCase{"192.168.1.255", true},
                      IpCase{"255.255.255.255", true}, IpCase{"1.0.0.0", true}, IpCase{"0.0.0.0", false},
                      IpCase{"0.1.2.3", false}, IpCase{"256.1.1.1", false}, IpCase{"1.1.1.256", false},
                      IpCase{"1.2.3", false}, IpCase{"1.2.3.4.5", false}, IpCase{"1..2.3.4", true},
                      IpCase{".1.2.3.4.", true}, IpCase{"1.2..3", false}, IpCase{"", false},
                      IpCase{"....", false}, IpCase{"a.b.c.d", false}, IpCase{"1.2.3.x", false},
                      IpCase{"1.2.3.-1", false}, IpCase{"1.2.3.4 ", false}, IpCase{"001.002.003.004", true},
                      IpCase{"1.2.3.0000255", true}, IpCase{"1.2.3.99999999999999999999", false},
                      IpCase{"localhost", false}));

// ---------------------------------------------------------------------------------------------
// Escaping

TEST(TextHelpersEscape, EscapeQuotes) {
    // Only double quotes are doubled; single quotes and multi-byte text pass through unchanged.
    EXPECT_EQ(core::EscapeQuotes(""), "");
    EXPECT_EQ(core::EscapeQuotes("abc"), "abc");
    EXPECT_EQ(core::EscapeQuotes("a\"b"), "a\"\"b");
    EXPECT_EQ(core::EscapeQuotes("\"\""), "\"\"\"\"");
    EXPECT_EQ(core::EscapeQuotes("it's"), "it's");
    EXPECT_EQ(core::EscapeQuotes("问\"卷"), "问\"\"卷");
}

TEST(TextHelpersEscape, EscapeForScript) {
    EXPECT_EQ(core::EscapeForScript(""), "");
    EXPECT_EQ(core::EscapeForScript("a\"b"), "a\\\"b");
    // The pair "\r\n" becomes a single <br>, not two.
    EXPECT_EQ(core::EscapeForScript("line1\r\nline2"), "line1<br>line2");
    // A lone line break, a backslash or "</" would otherwise break the script string or element.
    EXPECT_EQ(core::EscapeForScript("a\nb\rc"), "a<br>b<br>c");
    // Each backslash is doubled, and the "/" after "<" gets a backslash.
    EXPECT_EQ(core::EscapeForScript("C:\\dir\\"), "C:\\\\dir\\\\");
    EXPECT_EQ(core::EscapeForScript("</script>"), "<\\/script>");
    EXPECT_EQ(core::EscapeForScript("\"\r\n\""), "\\\"<br>\\\"");
    EXPECT_EQ(core::EscapeForScript("标题"), "标题");
}

TEST(TextHelpersEscape, HtmlEscape) {
    EXPECT_EQ(core::HtmlEscape(""), "");
    // All five of <, >, &, " and ' become entities. Other text, including multi-byte characters
    // and commas, is untouched.
    EXPECT_EQ(core::HtmlEscape("<a href=\"x\">&'</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(core::HtmlEscape("单选 A,B"), "单选 A,B");
    // Escaping is not idempotent: an existing entity is escaped a second time.
    EXPECT_EQ(core::HtmlEscape("&amp;"), "&amp;amp;");
}

// ---------------------------------------------------------------------------------------------
// DeleteFilesByMask

TEST(TextHelpersDeleteFilesByMask, DeletesMatchingFilesOnly) {
    testsupport::TempProgramFolder temp;
    // The names cover a hidden file, a double extension, a multi-byte name, one- and two-character
    // stems, and a file inside a subfolder.
    for (const char* name : {"a.jpg", "b.jpg", ".hidden.jpg", "c.gif", "a.jpg.bak", "单.jpg", "x1.txt",
                             "x22.txt", "sub/d.jpg"}) {
        temp.WriteFile(std::string("dir/") + name, "x");
    }
    const std::string folder = temp.Folder() + "dir/";
    ::chmod((folder + "b.jpg").c_str(), 0444);  // read-only files go too

    // "*" matches any run of characters, including a leading dot. The mask must match the whole
    // name, so "a.jpg.bak" stays, and subfolders are not searched.
    core::DeleteFilesByMask(folder, "*.jpg");
    EXPECT_FALSE(temp.Exists("dir/a.jpg"));
    EXPECT_FALSE(temp.Exists("dir/b.jpg"));
    EXPECT_FALSE(temp.Exists("dir/.hidden.jpg"));
    EXPECT_FALSE(temp.Exists("dir/单.jpg"));
    EXPECT_TRUE(temp.Exists("dir/c.gif"));
    EXPECT_TRUE(temp.Exists("dir/a.jpg.bak"));
    EXPECT_TRUE(temp.Exists("dir/sub/d.jpg"));

    // "?" matches exactly one character, so x1.txt is deleted and x22.txt is kept.
    core::DeleteFilesByMask(folder, "x?.txt");
    EXPECT_FALSE(temp.Exists("dir/x1.txt"));
    EXPECT_TRUE(temp.Exists("dir/x22.txt"));
}

TEST(TextHelpersDeleteFilesByMask, StarDotStarDeletesEveryFileButNotFolders) {
    testsupport::TempProgramFolder temp;
    temp.WriteFile("dir/noext", "x");
    temp.WriteFile("dir/a.b", "x");
    temp.WriteFile("dir/sub/keep", "x");
    // The dot in "*.*" is not required, since "noext" is deleted too. The subfolder and its file
    // still stay.
    core::DeleteFilesByMask(temp.Folder() + "dir/", "*.*");
    EXPECT_FALSE(temp.Exists("dir/noext"));
    EXPECT_FALSE(temp.Exists("dir/a.b"));
    EXPECT_TRUE(temp.Exists("dir/sub/keep"));
}

TEST(TextHelpersDeleteFilesByMask, BracketsAreLiteralAndMissingFolderIsIgnored) {
    testsupport::TempProgramFolder temp;
    temp.WriteFile("dir/[1].png", "x");
    temp.WriteFile("dir/1.png", "x");
    // "[1]" is matched as literal text, not as a character class, so "1.png" survives.
    core::DeleteFilesByMask(temp.Folder() + "dir/", "[1].png");
    EXPECT_FALSE(temp.Exists("dir/[1].png"));
    EXPECT_TRUE(temp.Exists("dir/1.png"));
    // A folder that does not exist, and an empty folder path, are both ignored without throwing.
    EXPECT_NO_THROW(core::DeleteFilesByMask(temp.Folder() + "missing/", "*"));
    EXPECT_NO_THROW(core::DeleteFilesByMask("", "*"));
}

// ---------------------------------------------------------------------------------------------
// HLSToRGB

struct ColorCase {
    // The inputs use the scale on which luminance 240 is white and 120 is middle grey. The outputs
    // are channels from 0 to 255.
    int hue, saturation, luminance;
    int red, green, blue;
};

class TextHelpersHLSToRGB : public ::testing::TestWithParam<ColorCase> {};

TEST_P(TextHelpersHLSToRGB, Converts) {
    const auto& c = GetParam();
    const core::RgbColor rgb = core::HLSToRGB(c.hue, c.saturation, c.luminance);
    EXPECT_EQ(rgb.red, c.red);
    EXPECT_EQ(rgb.green, c.green);
    EXPECT_EQ(rgb.blue, c.blue);
}

// Each row gives hue, saturation and luminance, then the expected red, green and blue. With
// saturation 0 the hue has no effect, as the grey at hue 100 shows.
INSTANTIATE_TEST_SUITE_P(TextHelpers, TextHelpersHLSToRGB,
                         ::testing::Values(ColorCase{0, 0, 0, 0, 0, 0}, ColorCase{0, 0, 240, 255, 255, 255},
                                           ColorCase{100, 0, 120, 128, 128, 128},  // grey, 127.5 to even
                                           ColorCase{0, 240, 120, 255, 0, 0},      // red
                                           ColorCase{80, 240, 120, 0, 255,
                                                     2},  // H = 80/239, a little past 1/3
                                           ColorCase{160, 240, 120, 4, 0, 255},
                                           // The progress dialog's first row: M1 0.3962, M2 0.8288.
                                           ColorCase{143, 134, 147, 101, 146, 211},
                                           // Luminance past the scale stays inside 0..255.
                                           ColorCase{143, 134, 400, 255, 255, 255}));

// ---------------------------------------------------------------------------------------------
// FormatNumber

// Stored floats and scores read as plain decimals with at most 15 significant digits: an
// exponent form ("1e+05") would be refused by every list reader and shown as such to the user.
TEST(TextHelpersFormatNumber, PlainDecimalsWithFifteenSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // Output never uses exponent form: 6.02e23 prints all 24 digits. Values are first rounded to
    // 15 significant digits, so 0.1 + 0.2 prints "0.3", 123456789012345678 prints
    // "123456789012346000", and 9.9999999999999999e-5 prints "0.0001". Negative zero prints "0".
    for (const Case& c :
         {Case{5.0, "5"}, Case{2.5, "2.5"}, Case{12.5, "12.5"}, Case{0.0, "0"}, Case{-0.0, "0"},
          Case{-3.0, "-3"}, Case{0.1, "0.1"}, Case{100.0, "100"}, Case{100000.0, "100000"},
          Case{0.0001, "0.0001"}, Case{-1e-7, "-0.0000001"}, Case{0.1 + 0.2, "0.3"},
          Case{1.0 / 3.0, "0.333333333333333"}, Case{123456.789, "123456.789"},
          Case{6.02e23, "602000000000000000000000"}, Case{9.9999999999999999e-5, "0.0001"},
          Case{123456789012345678.0, "123456789012346000"}}) {
        EXPECT_EQ(core::FormatNumber(c.value), c.text) << c.text;
        // Every output must also pass IsNumber, so SplitToFloats can read it back.
        EXPECT_TRUE(core::IsNumber(core::FormatNumber(c.value))) << c.text;
    }
}

}  // namespace

// Trim removes blanks and control characters (0x01, tab, CR, LF) only at the two ends. The space
// between multi-byte characters stays.
TEST(TextHelpersTrim, RemovesOuterBlanksAndControlCharactersOnly) {
    EXPECT_EQ(core::Trim(""), "");
    EXPECT_EQ(core::Trim(" \t\r\n"), "");
    EXPECT_EQ(core::Trim("\x01 中 文 \r\n"), "中 文");
    EXPECT_EQ(core::Trim("a"), "a");
}

// One reading of whole numbers for page numbers, ids and ports: a text either holds a whole number
// as a whole or gives nothing.
TEST(TextHelpersParseInteger, WholeTextOrNothing) {
    struct Case {
        const char* text;
        // Empty when the text must be refused.
        std::optional<std::int64_t> value;
    };
    // A leading blank, a sign and leading zeros are accepted ("007" is 7). Refused: a trailing
    // blank, a fraction, an exponent, a double sign, a bare sign, or a value too large for 64
    // bits.
    for (const Case& c : {Case{"12", 12}, Case{" 12", 12}, Case{"+7", 7}, Case{"-3", -3}, Case{"007", 7},
                          Case{"", std::nullopt}, Case{"12 ", std::nullopt}, Case{"1.5", std::nullopt},
                          Case{"1e2", std::nullopt}, Case{"+-1", std::nullopt}, Case{"-", std::nullopt},
                          Case{"99999999999999999999", std::nullopt}}) {
        EXPECT_EQ(core::ParseInteger(c.text), c.value) << c.text;
    }
    // ParsePort accepts only 1..65535; 0, 65536, negatives and trailing letters give nothing.
    for (const char* refused : {"0", "65536", "99999", "-80", "80a"}) {
        EXPECT_EQ(core::ParsePort(refused), std::nullopt) << refused;
    }
    EXPECT_EQ(core::ParsePort("65535"), 65535);
    EXPECT_EQ(core::ParsePort("1"), 1);
}

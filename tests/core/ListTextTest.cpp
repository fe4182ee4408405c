// Tests of the list encodings and option letters.

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ListText.h"
#include "core/NumberText.h"

namespace {

using core::TFArray;
using core::TSArray;

// ---------------------------------------------------------------------------------------------
// SplitText, SplitToStrings

struct SplitCase {
    // The input text, the single separator character and the items SplitToStrings must return.
    const char* text;
    char separator;
    std::vector<std::string> items;
};

class ListTextSplitToStrings : public ::testing::TestWithParam<SplitCase> {};

// The text is streamed inside quotes so that leading or trailing blanks show in a failure message.
TEST_P(ListTextSplitToStrings, GivesTheItems) {
    const auto& c = GetParam();
    EXPECT_EQ(core::SplitToStrings(c.text, c.separator), c.items) << '"' << c.text << '"';
}

// Blank-only text gives no items at all, while a lone separator gives two empty items. Each
// separator closes one item, so a separator at the end adds a trailing empty item: "A," gives A
// and an empty item. A trailing line break, unlike a trailing separator, adds nothing.
INSTANTIATE_TEST_SUITE_P(
    ListText, ListTextSplitToStrings,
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

// SplitText appends to the given list without clearing it and returns only the number of items it
// added. Every character of the second argument acts as a separator.
TEST(ListTextSplitText, AppendsAndCounts) {
    TSArray list{"kept"};
    EXPECT_EQ(core::SplitText("A,B;C", ",;", "", list), 3);
    EXPECT_EQ(list, (TSArray{"kept", "A", "B", "C"}));
}

// Blanks, a tab and a control byte count as empty text even with an empty white-space set. Nothing
// is appended and 0 is returned.
TEST(ListTextSplitText, BlankTextLeavesListUntouched) {
    TSArray list{"kept"};
    EXPECT_EQ(core::SplitText(" \x01\t ", ",", "", list), 0);
    EXPECT_EQ(list, (TSArray{"kept"}));
}

// The third argument is the set skipped before an item starts. The blank inside "A B" stays
// because skipping stops at the first other character.
TEST(ListTextSplitText, WhiteSpaceSkippedAtItemStartOnly) {
    TSArray list;
    EXPECT_EQ(core::SplitText("  A B,  C", ",", " ", list), 2);
    EXPECT_EQ(list, (TSArray{"A B", "C"}));
}

// After the separator only skipped blanks remain. Reaching the end this way produces no empty
// item, unlike the trailing separator of SplitToStrings.
TEST(ListTextSplitText, WhiteSpaceRunToTheEndGivesNoItem) {
    TSArray list;
    EXPECT_EQ(core::SplitText("A,  ", ",", " ", list), 1);
    EXPECT_EQ(list, (TSArray{"A"}));
}

TEST(ListTextSplitText, NonAsciiSeparatorBytesNeverSplitACharacter) {
    // "甲" is E7 94 B2; a separator set holding one of its bytes must not cut it.
    TSArray list;
    EXPECT_EQ(core::SplitText("甲,乙", "\x94,", "", list), 2);
    EXPECT_EQ(list, (TSArray{"甲", "乙"}));
}

// ---------------------------------------------------------------------------------------------
// SplitToFloats

TEST(ListTextSplitToFloats, ReadsNumbers) {
    // Items may carry a sign, a leading or trailing point, an exponent or a leading blank (" 7").
    // The item "e5" is accepted and reads as 0.
    EXPECT_EQ(core::SplitToFloats("1,2.5", ','), (TFArray{1.0, 2.5}));
    EXPECT_EQ(core::SplitToFloats("5`3`0", '`'), (TFArray{5.0, 3.0, 0.0}));
    EXPECT_EQ(core::SplitToFloats("-1.5`+2`.5`1.`1e2` 7", '`'), (TFArray{-1.5, 2.0, 0.5, 1.0, 100.0, 7.0}));
    EXPECT_EQ(core::SplitToFloats("e5", '`'), (TFArray{0.0}));
    EXPECT_TRUE(core::SplitToFloats("", '`').empty());
    EXPECT_TRUE(core::SplitToFloats("  ", '`').empty());
}

TEST(ListTextSplitToFloats, RejectsItemsThatAreNotNumbers) {
    // Each of these throws std::invalid_argument: an empty item from a doubled, leading or
    // trailing separator, letters, a trailing blank, a separator other than the one given,
    // trailing characters after a number, and a value beyond the range of double.
    for (const char* text : {"1,,2", "1,", ",1", "1,a", "1,2 ", "1;2", "1,2,3x", "1,1e999"}) {
        EXPECT_THROW(core::SplitToFloats(text, ','), std::invalid_argument) << text;
    }
}

// The exception message contains the offending item, so a caller can report which item failed.
TEST(ListTextSplitToFloats, ErrorNamesTheItem) {
    try {
        core::SplitToFloats("1`abc`2", '`');
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("abc"), std::string::npos) << e.what();
    }
}

TEST(ListTextSplitToFloats, DotIsTheDecimalSeparatorWhateverTheLocale) {
    // The current numeric locale is copied into a std::string because the pointer setlocale
    // returns may be overwritten by the next call. It is restored before anything else runs.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A locale with a decimal comma, when the machine has one; the C locale otherwise.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // Both parsing and FormatNumber must keep the dot even when the switched locale uses a decimal
    // comma.
    EXPECT_EQ(core::SplitToFloats("2.5`0.25", '`'), (TFArray{2.5, 0.25}));
    EXPECT_EQ(core::FormatNumber(2.5), "2.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!switched)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed; checked in the current locale only";
}

// ---------------------------------------------------------------------------------------------
// OptionLetter, LetterIndex

TEST(ListTextLetters, RoundTrip) {
    // Indexes 0..25 map to the capitals A..Z and back again.
    for (int k = 0; k < 26; ++k) {
        EXPECT_EQ(core::LetterIndex(core::OptionLetter(k)), k);
        EXPECT_EQ(core::OptionLetter(k), std::string(1, static_cast<char>('A' + k)));
    }
}

TEST(ListTextLetters, Edges) {
    // Out-of-range indexes give an empty string. LetterIndex accepts exactly one letter of either
    // case and returns -1 for anything else: two letters, surrounding blanks, digits, the ASCII
    // neighbours of A and Z (@ and [), and multi-byte characters.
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

}  // namespace

// Tests of the GBK conversion at the edges: files, logs and the web pages in and out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "core/Gbk.h"

namespace {

using namespace std::string_literals;

const std::string ReplacementChar = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// ---------------------------------------------------------------------------------------------
// Typed plain text kept in a GBK column and read back

struct StoredTextCase {
    std::string typed;
    std::string stored;  // UTF-8, as the column holds it once the edge has written it to GBK
};

class GbkStoredText : public ::testing::TestWithParam<StoredTextCase> {};

TEST_P(GbkStoredText, StoresAndReadsBackAsTyped) {
    const auto& c = GetParam();
    const std::string stored = core::PlainTextToStored(c.typed);
    EXPECT_EQ(stored, c.stored);
    // What the column holds passes the edge unchanged, so the stored form is what is read back.
    EXPECT_EQ(core::GbkToUtf8(core::Utf8ToGbk(stored)), stored);
    EXPECT_EQ(core::StoredTextToPlain(stored), c.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GbkStoredText,
    ::testing::Values(StoredTextCase{"李😀", "李&#128512;"}, StoredTextCase{"𠮷野家", "&#134071;野家"},
                      StoredTextCase{"안녕", "&#50504;&#45397;"}, StoredTextCase{"Acme™", "Acme&#8482;"},
                      // Typed as text, the reference stays text: another name than 李😀.
                      StoredTextCase{"李&#128512;", "李&#38;#128512;"}, StoredTextCase{"A&B", "A&#38;B"},
                      StoredTextCase{"&", "&#38;"}, StoredTextCase{"&#38;", "&#38;#38;"},
                      StoredTextCase{"中文，GBK 文本", "中文，GBK 文本"}, StoredTextCase{"", ""}));

struct StoredReadCase {
    std::string stored;
    std::string plain;
};

class GbkStoredRead : public ::testing::TestWithParam<StoredReadCase> {};

TEST_P(GbkStoredRead, ReadsOlderRowsAndOddReferences) {
    EXPECT_EQ(core::StoredTextToPlain(GetParam().stored), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(Cases, GbkStoredRead,
                         ::testing::Values(
                             // Rows from GBK forms before "&" was escaped: the browser's references are
                             // characters, a bare "&" stays.
                             StoredReadCase{"李&#128512;", "李😀"}, StoredReadCase{"A&B", "A&B"},
                             StoredReadCase{"&amp;", "&amp;"}, StoredReadCase{"&#x1F600;", "😀"},
                             StoredReadCase{"&#X4e2d;", "中"}, StoredReadCase{"a&#10;b", "a\nb"},
                             // Not references to a character: kept as they are.
                             StoredReadCase{"&#0;", "&#0;"}, StoredReadCase{"&#1;", "&#1;"},
                             StoredReadCase{"&#55357;", "&#55357;"},
                             StoredReadCase{"&#1114112;", "&#1114112;"},
                             StoredReadCase{"&#99999999999;", "&#99999999999;"}, StoredReadCase{"&#;", "&#;"},
                             StoredReadCase{"&#x;", "&#x;"}, StoredReadCase{"&#65", "&#65"},
                             StoredReadCase{"&#65&#66;", "&#65B"}, StoredReadCase{"&#&#38;", "&#&"}));

// ---------------------------------------------------------------------------------------------
// Valid text both ways

struct PairCase {
    std::string utf8;
    std::string gbk;
};

class GbkPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(GbkPair, EncodesAndDecodes) {
    const auto& c = GetParam();
    EXPECT_EQ(core::Utf8ToGbk(c.utf8), c.gbk);
    EXPECT_EQ(core::GbkToUtf8(c.gbk), c.utf8);
    EXPECT_EQ(core::GbkToUtf8Lenient(c.gbk), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Gbk, GbkPair,
    ::testing::Values(PairCase{"", ""}, PairCase{"abc", "abc"},
                      PairCase{"\0\x01\x7f`\r\n"s, "\0\x01\x7f`\r\n"s},  // ASCII unchanged
                      PairCase{"单选", "\xB5\xA5\xD1\xA1"},              // a seed row
                      PairCase{"多选", "\xB6\xE0\xD1\xA1"},
                      PairCase{"特殊单选", "\xCC\xD8\xCA\xE2\xB5\xA5\xD1\xA1"},
                      PairCase{"A单B选C",
                               "A\xB5\xA5"
                               "B\xD1\xA1"
                               "C"},
                      PairCase{"问卷\0调查"s, "\xCE\xCA\xBE\xED\0\xB5\xF7\xB2\xE9"s},  // NUL inside
                      PairCase{"丂", "\x81\x40"},  // trail byte 0x40 ('@')
                      PairCase{"　", "\xA1\xA1"},  // ideographic space
                      PairCase{"é", "\xA8\xA6"},   // pinyin letter
                      // glibc's GBK is the code page 936 table: the euro is the one byte 0x80,
                      // as the browsers' GBK encoder writes it.
                      PairCase{"€5",
                               "\x80"
                               "5"}));

TEST(GbkRoundTrip, LongChineseText) {
    std::string utf8;
    for (int i = 0; i < 20000; ++i)
        utf8 += "单选题，多选题。Question ";
    const std::string gbk = core::Utf8ToGbk(utf8);
    EXPECT_LT(gbk.size(), utf8.size());
    EXPECT_EQ(core::GbkToUtf8(gbk), utf8);
}

TEST(GbkRoundTrip, AsciiThenChinese) {
    // A long ASCII head before the first non-ASCII byte (the fast prefix), then Chinese.
    const std::string utf8 = std::string(1000, 'x') + "单选" + std::string(7, 'y');
    EXPECT_EQ(core::GbkToUtf8(core::Utf8ToGbk(utf8)), utf8);
}

// ---------------------------------------------------------------------------------------------
// Characters GBK cannot hold, invalid UTF-8

struct EncodeCase {
    std::string utf8;
    std::string gbk;
};

class GbkUtf8ToGbk : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(GbkUtf8ToGbk, Encodes) {
    EXPECT_EQ(core::Utf8ToGbk(GetParam().utf8), GetParam().gbk);
}

INSTANTIATE_TEST_SUITE_P(Gbk, GbkUtf8ToGbk,
                         ::testing::Values(EncodeCase{"😀", "&#128512;"}, EncodeCase{"x😀y", "x&#128512;y"},
                                           EncodeCase{"单😀选", "\xB5\xA5&#128512;\xD1\xA1"},
                                           EncodeCase{"한", "&#54620;"}, EncodeCase{"・", "&#12539;"},
                                           EncodeCase{"ÿ", "&#255;"},
                                           EncodeCase{"\xF4\x8F\xBF\xBF", "&#1114111;"},  // U+10FFFF
                                           // Bytes that are not UTF-8 become "?", one for each byte.
                                           EncodeCase{"a\xFF"
                                                      "b",
                                                      "a?b"},
                                           EncodeCase{"\x80", "?"}, EncodeCase{"\xE5\x8D", "??"},
                                           EncodeCase{"\xE5\x8D"
                                                      "A",
                                                      "??A"},
                                           EncodeCase{"\xC0\xAF", "??"},            // overlong "/"
                                           EncodeCase{"\xED\xA0\x80", "???"},       // surrogate
                                           EncodeCase{"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
                                           EncodeCase{"\xB5\xA5", "??"},            // GBK given as UTF-8
                                           EncodeCase{"单\xE5", "\xB5\xA5?"}));

TEST(GbkUtf8ToGbk, ManyUnencodableCharactersGrowTheBuffer) {
    std::string utf8, expected;
    for (int i = 0; i < 5000; ++i) {
        utf8 += "😀单";
        expected += "&#128512;\xB5\xA5";
    }
    EXPECT_EQ(core::Utf8ToGbk(utf8), expected);
}

// The UTF-8 form of one character.
std::string Utf8Of(char32_t codePoint) {
    std::string text;
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return text;
}

// The table the conversion goes through is read from iconv; every character of the Basic
// Multilingual Plane, some beyond it and bytes that are not UTF-8 must come out as iconv gives them.
TEST(GbkUtf8ToGbk, AgreesWithIconvOnEveryCharacter) {
    std::string all;
    for (char32_t codePoint = 1; codePoint < 0x10000; ++codePoint) {
        if (codePoint < 0xD800 || codePoint > 0xDFFF) {
            all += Utf8Of(codePoint);
        }
    }
    for (char32_t codePoint : {0x10000u, 0x1F600u, 0x20000u, 0x10FFFFu}) {
        all += Utf8Of(codePoint);
    }
    all += "a\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xFF\x80\xE4\xB8";
    const std::string fast = core::Utf8ToGbk(all);
    const std::string slow = core::Utf8ToGbkThroughIconv(all);
    ASSERT_EQ(fast.size(), slow.size());
    EXPECT_TRUE(fast == slow) << "first difference at byte "
                              << std::mismatch(fast.begin(), fast.end(), slow.begin()).first - fast.begin();
}

// Decoding goes through a table read from iconv too: every byte pair (alone, after ASCII, and
// followed by more text) and a long run of arbitrary bytes must decode as iconv decodes them,
// strictly (the same text or an error) and leniently.
TEST(GbkToUtf8, AgreesWithIconvOnEveryBytePair) {
    auto same = [](const std::string& gbk) {
        const std::string slow = core::GbkToUtf8ThroughIconv(gbk, true);
        if (core::GbkToUtf8Lenient(gbk) != slow) {
            return false;
        }
        try {
            return core::GbkToUtf8(gbk) == core::GbkToUtf8ThroughIconv(gbk, false);
        } catch (const core::GbkError&) {
            EXPECT_THROW(core::GbkToUtf8ThroughIconv(gbk, false), core::GbkError) << gbk;
            return true;
        }
    };
    std::string all;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            all += pair;
            ASSERT_TRUE(same(pair)) << std::hex << lead << " " << trail;
            ASSERT_TRUE(same("a" + pair + "\xB5\xA5z")) << std::hex << lead << " " << trail;
        }
    }
    EXPECT_TRUE(same(all));
    std::string noise;
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 16);
    }
    EXPECT_TRUE(same(noise));
}

TEST(GbkUtf8ToGbk, OutputIsValidGbk) {
    const std::string gbk = core::Utf8ToGbk("a\xFF单😀\xE5");
    EXPECT_NO_THROW(core::GbkToUtf8(gbk));
}

// ---------------------------------------------------------------------------------------------
// Invalid GBK

class GbkInvalid : public ::testing::TestWithParam<std::string> {};

TEST_P(GbkInvalid, StrictThrows) {
    EXPECT_THROW(core::GbkToUtf8(GetParam()), core::GbkError);
}

TEST_P(GbkInvalid, LenientNeverThrowsAndGivesValidUtf8) {
    std::string utf8;
    EXPECT_NO_THROW(utf8 = core::GbkToUtf8Lenient(GetParam()));
    EXPECT_TRUE(core::IsValidUtf8(utf8));
    EXPECT_NE(utf8.find(ReplacementChar), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Gbk, GbkInvalid,
                         ::testing::Values("\xB5"s,          // lone lead byte at the end
                                           "ab\xB5"s,        //   after ASCII
                                           "\xB5\xA5\xD1"s,  //   after a whole character
                                           "\xB5\x20"s,      // bad trail byte
                                           "\x81\x7F"s,      // 0x7F is no trail byte
                                           "\xFF"s,
                                           "a\xFF"
                                           "b"s,         // 0xFF is never GBK
                                           "\xAA\xA1"s,  // user-defined area
                                           "\xB5\0"s));  // NUL as trail

TEST(GbkInvalid, ErrorNamesTheOffset) {
    try {
        core::GbkToUtf8("abc\xB5\xA5\xB5");
        FAIL() << "no exception";
    } catch (const core::GbkError& e) {
        EXPECT_NE(std::string(e.what()).find("byte 5"), std::string::npos) << e.what();
    }
}

struct LenientCase {
    std::string gbk;
    std::string utf8;
};

class GbkLenient : public ::testing::TestWithParam<LenientCase> {};

TEST_P(GbkLenient, ReplacesEachInvalidByte) {
    EXPECT_EQ(core::GbkToUtf8Lenient(GetParam().gbk), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Gbk, GbkLenient,
                         ::testing::Values(LenientCase{"\xB5", ReplacementChar},
                                           LenientCase{"ab\xB5\x20\xB5\xA5\xB5",
                                                       "ab" + ReplacementChar + " 单" + ReplacementChar},
                                           LenientCase{"\xFF\xFF", ReplacementChar + ReplacementChar},
                                           LenientCase{"\xFF\xB5\xA5", ReplacementChar + "单"},
                                           LenientCase{"\xB5\x0A", ReplacementChar + "\n"}));

TEST(GbkLenient, ManyInvalidBytesAreFast) {
    // Every byte invalid: must stay linear (a quadratic loop would take far longer than the timeout).
    const std::string gbk(2'000'000, '\xFF');
    const std::string utf8 = core::GbkToUtf8Lenient(gbk);
    EXPECT_EQ(utf8.size(), gbk.size() * 3);
}

// ---------------------------------------------------------------------------------------------
// IsValidUtf8

struct Utf8Case {
    std::string text;
    bool valid;
};

class GbkIsValidUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(GbkIsValidUtf8, Decides) {
    EXPECT_EQ(core::IsValidUtf8(GetParam().text), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Gbk, GbkIsValidUtf8,
                         ::testing::Values(Utf8Case{"", true}, Utf8Case{"abc", true}, Utf8Case{"\0"s, true},
                                           Utf8Case{"单选😀é", true}, Utf8Case{"\xEF\xBF\xBD", true},
                                           Utf8Case{"\xF4\x8F\xBF\xBF", true}, Utf8Case{"\xFF", false},
                                           Utf8Case{"\x80", false}, Utf8Case{"\xC0\xAF", false},
                                           Utf8Case{"\xC1\xBF", false}, Utf8Case{"\xE0\x80\xAF", false},
                                           Utf8Case{"\xED\xA0\x80", false},
                                           Utf8Case{"\xF4\x90\x80\x80", false},
                                           Utf8Case{"\xF5\x80\x80\x80", false}, Utf8Case{"\xE5\x8D", false},
                                           Utf8Case{"abcdefgh\xE5", false},
                                           Utf8Case{"\xB5\xA5\xD1\xA1", false}));

// ---------------------------------------------------------------------------------------------
// Threads: every thread has its own conversion handles.

TEST(GbkThreads, ConcurrentConversions) {
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                const std::string utf8 = "问卷" + std::to_string(t * 10000 + i) + "😀";
                const std::string gbk = core::Utf8ToGbk(utf8);
                if (core::GbkToUtf8(gbk) != "问卷" + std::to_string(t * 10000 + i) + "&#128512;")
                    ++failures[t];
                try {
                    core::GbkToUtf8("\xB5");
                    ++failures[t];
                } catch (const core::GbkError&) {
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace

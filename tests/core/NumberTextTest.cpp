// Tests of numbers as text.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/NumberText.h"

namespace {

// ---------------------------------------------------------------------------------------------
// IsNumber

struct NumberCase {
    const char* text;
    bool number;
};

class NumberTextIsNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextIsNumber, FollowsTheGrammar) {
    EXPECT_EQ(core::IsNumber(GetParam().text), GetParam().number) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    NumberText, NumberTextIsNumber,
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

TEST(NumberTextIsNumber, EmbeddedNulIsNotANumber) {
    EXPECT_FALSE(core::IsNumber(std::string_view("12\0", 3)));
}

// ---------------------------------------------------------------------------------------------
// FormatNumber

// Stored floats and scores read as plain decimals with at most 15 significant digits: an
// exponent form ("1e+05") would be refused by every list reader and shown as such to the user.
TEST(NumberTextFormatNumber, PlainDecimalsWithFifteenSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c :
         {Case{5.0, "5"}, Case{2.5, "2.5"}, Case{12.5, "12.5"}, Case{0.0, "0"}, Case{-0.0, "0"},
          Case{-3.0, "-3"}, Case{0.1, "0.1"}, Case{100.0, "100"}, Case{100000.0, "100000"},
          Case{0.0001, "0.0001"}, Case{-1e-7, "-0.0000001"}, Case{0.1 + 0.2, "0.3"},
          Case{1.0 / 3.0, "0.333333333333333"}, Case{123456.789, "123456.789"},
          Case{6.02e23, "602000000000000000000000"}, Case{9.9999999999999999e-5, "0.0001"},
          Case{123456789012345678.0, "123456789012346000"}}) {
        EXPECT_EQ(core::FormatNumber(c.value), c.text) << c.text;
        EXPECT_TRUE(core::IsNumber(core::FormatNumber(c.value))) << c.text;
    }
}

// ---------------------------------------------------------------------------------------------
// ParseNumber and ReadNumberItem

// Values beyond a double, too large or too small, give nothing and never throw past the reader:
// a file's "%1e-400%" once took the GIFT reader down.
TEST(NumberTextParseNumber, NumbersOrNothingNeverAThrow) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    for (const Case& c : {Case{"2.5", 2.5}, Case{" -3", -3.0}, Case{"e5", 0.0}, Case{"1e2", 100.0},
                          Case{"", std::nullopt}, Case{"x", std::nullopt}, Case{"1e999", std::nullopt},
                          Case{"-1e999", std::nullopt}, Case{"1e-400", std::nullopt}}) {
        EXPECT_EQ(core::ParseNumber(c.text), c.value) << c.text;
        if (c.value) {
            EXPECT_EQ(core::ReadNumberItem(c.text), *c.value) << c.text;
        } else {
            EXPECT_THROW(core::ReadNumberItem(c.text), std::invalid_argument) << c.text;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// ParseInteger

// One reading of whole numbers for page numbers, ids and ports: a text either holds a whole number
// as a whole or gives nothing.
TEST(NumberTextParseInteger, WholeTextOrNothing) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    for (const Case& c : {Case{"12", 12}, Case{" 12", 12}, Case{"+7", 7}, Case{"-3", -3}, Case{"007", 7},
                          Case{"", std::nullopt}, Case{"12 ", std::nullopt}, Case{"1.5", std::nullopt},
                          Case{"1e2", std::nullopt}, Case{"+-1", std::nullopt}, Case{"-", std::nullopt},
                          Case{"99999999999999999999", std::nullopt}}) {
        EXPECT_EQ(core::ParseInteger(c.text), c.value) << c.text;
    }
}

}  // namespace

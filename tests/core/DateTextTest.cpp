// Tests of stored dates.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/DateText.h"

namespace {

// ---------------------------------------------------------------------------------------------
// ParseDateTime, FormatDateTime, NowText

TEST(DateTextDate, ReadsDateAndTime) {
    // tm_year counts from 1900 and tm_mon from 0, so 2024 reads as 124 and February as 1. tm_yday
    // also counts from 0, so 29 February is day 31 + 28 = 59. The parse fills in the weekday and
    // the day of the year as well as the fields it read.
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

TEST(DateTextDate, DateOnlyIsMidnight) {
    // With no time part the hours, minutes and seconds are zero. In the non-leap year 2009 the
    // last day has tm_yday 364, because 365 days are counted from 0.
    const std::tm t = core::ParseDateTime("2009-12-31");
    EXPECT_EQ(core::FormatDateTime(t), "2009-12-31 00:00:00");
    EXPECT_EQ(t.tm_wday, 4);
    EXPECT_EQ(t.tm_yday, 364);
}

TEST(DateTextDate, SingleDigitFields) {
    // Month, day and hour may be read as one digit, and formatting pads them back to two.
    EXPECT_EQ(core::FormatDateTime(core::ParseDateTime("2009-1-5 7:08:09")), "2009-01-05 07:08:09");
    EXPECT_EQ(core::FormatDateTime(core::ParseDateTime("2009-1-5")), "2009-01-05 00:00:00");
}

TEST(DateTextDate, RejectsOtherTexts) {
    // Refused here: fields out of range, days that do not exist (29 February 2009, 31 April), any
    // stray, leading or doubled space, other separators, "T", a two-digit year and a three-digit
    // month. The last case shows that minutes and seconds still need two digits, although the hour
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
        // The failing text is printed in quotes so that empty and blank inputs can be told apart
        // in the message.
        EXPECT_THROW(core::ParseDateTime(text), std::invalid_argument) << '"' << text << '"';
    }
}

TEST(DateTextDate, NowTextReadsBack) {
    const std::string now = core::NowText();
    // 19 is the length of "YYYY-MM-DD hh:mm:ss", so NowText writes the full form with seconds.
    ASSERT_EQ(now.size(), 19u);
    // NowText must give text that the parser accepts and that formats back unchanged.
    EXPECT_EQ(core::FormatDateTime(core::ParseDateTime(now)), now);
}

}  // namespace

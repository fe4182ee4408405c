/*
 * Parses and formats the database's "yyyy-mm-dd hh:nn:ss" local-time text. ParseDateTime reads
 * each field with ReadField and checks it, and throws through BadDate at the first mismatch. It
 * also fills in the weekday and the day of the year from DaysFromCivil, so the std::tm it returns
 * is complete without a call to mktime. FormatDateTime writes the same layout back, and NowText
 * pairs it with LocalTime to give the current moment.
 */
#include "core/DateText.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "core/AsciiText.h"

namespace core {

namespace {

// Callers must pass a month from 1 to 12, because it indexes the table directly. For example, 2024
// is a leap year (it divides by 4 but not by 100), so February gives 29.
int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
long DaysFromCivil(int y, int m, int d) {
    // Worked check for 1970-01-01: y becomes 1969, era is 4, yoe is 369, doy is 306 and doe is
    // 135080. Then 4*146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Reads 1..maxDigits digits at pos; -1 when there are none or too many.
int ReadField(std::string_view text, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits) {
    std::size_t start = pos;
    int value = 0;
    // The loop reads up to maxDigits+1 digits, so a run that is too long is seen and rejected
    // rather than stopping short and leaving the extra digits to the next separator check. pos
    // moves forward even when the result is -1.
    while (pos < text.size() && IsAsciiDigit(text[pos]) && pos - start < maxDigits + 1) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    const std::size_t count = pos - start;
    if (count < minDigits || count > maxDigits)
        return -1;
    return value;
}

[[noreturn]] void BadDate(std::string_view text) {
    throw std::invalid_argument("not a date: \"" + std::string(text) + "\"");
}

}  // namespace

std::tm ParseDateTime(std::string_view text) {
    std::size_t pos = 0;
    const int year = ReadField(text, pos, 4, 4);
    if (year < 0 || pos >= text.size() || text[pos++] != '-')
        BadDate(text);
    const int month = ReadField(text, pos, 1, 2);
    if (month < 1 || month > 12 || pos >= text.size() || text[pos++] != '-')
        BadDate(text);
    const int day = ReadField(text, pos, 1, 2);
    // The day is checked against its real month, so "2023-02-29" throws, while "2024-02-29"
    // passes.
    if (day < 1 || day > DaysInMonth(year, month))
        BadDate(text);

    int hour = 0, minute = 0, second = 0;
    // When the text ends after the day, the time stays 00:00:00. Otherwise exactly one blank must
    // follow. The hour may have one digit, but the minutes and seconds must have two, and nothing
    // may come after the seconds.
    if (pos < text.size()) {
        if (text[pos++] != ' ')
            BadDate(text);
        hour = ReadField(text, pos, 1, 2);
        if (hour < 0 || hour > 23 || pos >= text.size() || text[pos++] != ':')
            BadDate(text);
        minute = ReadField(text, pos, 2, 2);
        if (minute < 0 || minute > 59 || pos >= text.size() || text[pos++] != ':')
            BadDate(text);
        second = ReadField(text, pos, 2, 2);
        if (second < 0 || second > 59 || pos != text.size())
            BadDate(text);
    }

    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    // Setting -1 leaves the daylight-saving decision to whoever later converts this time with
    // mktime.
    time.tm_isdst = -1;
    const long days = DaysFromCivil(year, month, day);
    // The +7 makes up for C++ giving a negative remainder for dates before 1970. For example, days
    // -1 gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
    time.tm_wday = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    time.tm_yday = static_cast<int>(days - DaysFromCivil(year, 1, 1));
    return time;
}

bool InScheduleRange(const std::tm& time) {
    // Four digits hold no year past 9999.
    return time.tm_year + 1900 >= 1970 && time.tm_year + 1900 <= 9999;
}

std::string FormatDateTime(const std::tm& time) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return buffer;
}

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

std::string NowText() {
    return FormatDateTime(LocalTime(std::time(nullptr)));
}

}  // namespace core

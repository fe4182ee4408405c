/*
 * Normalises a date cell from an import. It removes one trailing midnight time, reads year, month
 * and day with one shared separator, checks them against the calendar, and writes yyyy-mm-dd with
 * zero padding.
 */
#include "core/admin/ImportDate.h"

#include <charconv>
#include <cstdio>

namespace core::admin {

namespace {

// Reads `minDigits` to `maxDigits` decimal digits from the front of text.
std::optional<int> TakeNumber(std::string_view& text, size_t minDigits, size_t maxDigits) {
    // Counts up to maxDigits leading digits. With at least minDigits it parses them, removes them
    // from text and returns the value; otherwise text is left untouched.
    size_t length = 0;
    while (length < text.size() && length < maxDigits && text[length] >= '0' && text[length] <= '9') {
        ++length;
    }
    if (length < minDigits) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + length, value);
    text.remove_prefix(length);
    return value;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1..12 here. February of a leap year (2000 and 2024, but not 1900) has 29
    // days.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

std::optional<std::string> ParseImportDate(std::string_view text) {
    // A date-time cell at midnight is a date: what a workbook gives for a date typed with a time
    // format ("1990-02-03 00:00:00", "1990/2/3 0:00").
    for (std::string_view midnight : {" 00:00:00", " 0:00:00", " 00:00", " 0:00"}) {
        if (text.ends_with(midnight)) {
            text.remove_suffix(midnight.size());
            break;
        }
    }
    const auto year = TakeNumber(text, 4, 4);
    if (!year || text.empty() || (text.front() != '-' && text.front() != '/')) {
        return std::nullopt;
    }
    const char separator = text.front();
    text.remove_prefix(1);
    const auto month = TakeNumber(text, 1, 2);
    if (!month || text.empty() || text.front() != separator) {
        return std::nullopt;
    }
    text.remove_prefix(1);
    const auto day = TakeNumber(text, 1, 2);
    // Example: "1990/2/30" reads 1990, 2 and 30, but February 1990 has 28 days, so nothing is
    // returned. "1990-2/3" fails earlier, at the second separator.
    if (!day || !text.empty() || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
        *day > DaysInMonth(*year, *month)) {
        return std::nullopt;
    }
    char formatted[40];
    std::snprintf(formatted, sizeof formatted, "%04d-%02d-%02d", *year, *month, *day);
    return std::string(formatted);
}

}  // namespace core::admin

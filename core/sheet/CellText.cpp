/*
 * Turns spreadsheet cell values into text. FormatKindOf decides from a number format id or its
 * code whether a number is a plain number, a date, a time or both; SerialDateText turns a date
 * serial into text of that kind, and PlainNumberText writes other numbers in fixed notation. The
 * serial rules follow the two date systems chosen by date1904.
 */
#include "core/sheet/CellText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace core {

namespace {

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
void CivilFromDays(long long days, int& year, unsigned& month, unsigned& day) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // Months are counted from March inside the algorithm, so January and February belong to the
    // next year: monthIndex 10 and 11 become months 1 and 2 and add one to the year.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Days from 1970-01-01 to 1899-12-30 and to 1904-01-01.
constexpr long long Epoch1900 = -25569;
constexpr long long Epoch1904 = -24107;

// The built-in formats of spreadsheet programs that show dates or times (ids from the file format
// standard, with the East Asian ones 27-36 and 50-58).
CellFormatKind BuiltInKind(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58)) {
        return CellFormatKind::Date;
    }
    if (id == 22) {
        return CellFormatKind::DateTime;
    }
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47)) {
        return CellFormatKind::Time;
    }
    // Any other id, unknown ones included, is read as a number.
    return CellFormatKind::Number;
}

}  // namespace

std::string PlainNumberText(double value) {
    if (!std::isfinite(value)) {
        // value != value holds only for NaN.
        return value != value ? "NaN" : (value > 0 ? "INF" : "-INF");
    }
    // Spreadsheet programs keep 15 significant digits; rounding there drops binary noise such as
    // 0.30000000000000004.
    char rounded[40];
    std::snprintf(rounded, sizeof rounded, "%.15g", value);
    const double shown = std::strtod(rounded, nullptr);
    // -0.0 compares equal to 0.0, so it also gives "0" rather than "-0".
    if (shown == 0.0) {
        return "0";
    }
    char buffer[400];
    // to_chars in fixed form writes the shortest digits that read back as shown, without an
    // exponent: 0.1 + 0.2 gives "0.3" and 1e20 gives "100000000000000000000"; the buffer holds the
    // longest fixed form of a double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, shown, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string SerialDateText(double serial, bool date1904, CellFormatKind kind) {
    // The serial is rounded to whole seconds first, so 0.99999999 rounds into the next day at
    // 00:00:00 instead of showing 23:59:59.
    long long seconds = std::llround(serial * 86400.0);
    long long days = seconds / 86400;
    seconds %= 86400;
    // Example in the 1900 system: serial 1.5 gives day 1 and 43200 seconds, day 1 becomes 2, and 2
    // days after 1899-12-30 is 1900-01-01, shown as 1900-01-01 12:00:00 for DateTime. Serials 60
    // and 61 both come out as 1900-03-01.
    if (!date1904 && days < 61) {
        // Serial 60 is the 1900-02-29 that never was; serials before it count from 1899-12-31.
        days += 1;
    }
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days + (date1904 ? Epoch1904 : Epoch1900), year, month, day);
    char text[40];
    const int hour = static_cast<int>(seconds / 3600);
    const int minute = static_cast<int>(seconds / 60 % 60);
    const int second = static_cast<int>(seconds % 60);
    switch (kind) {
        case CellFormatKind::Time:
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
            break;
        case CellFormatKind::DateTime:
            std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", year, month, day, hour, minute,
                          second);
            break;
        // Date and Number both print the date only.
        default:
            std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
            break;
    }
    return text;
}

CellFormatKind FormatKindOf(int numberFormatId, std::string_view formatCode) {
    // With no code, the built-in id decides.
    if (formatCode.empty()) {
        return BuiltInKind(numberFormatId);
    }
    // Only the format letters count: quoted texts, [colour]/[locale] sections and escaped
    // characters are literal.
    bool hasDate = false;
    bool hasTime = false;
    for (std::size_t i = 0; i < formatCode.size(); ++i) {
        const char c = formatCode[i];
        if (c == '"') {
            const std::size_t end = formatCode.find('"', i + 1);
            i = end == std::string_view::npos ? formatCode.size() : end;
        } else if (c == '[') {
            const std::size_t end = formatCode.find(']', i + 1);
            // With no closing bracket the section runs to the end of the code and the scan stops
            // there.
            const std::string_view inside = formatCode.substr(i + 1, end - i - 1);
            // [h], [mm] and [ss] are elapsed times.
            if (!inside.empty() &&
                (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 's' || inside[0] == 'S')) {
                hasTime = true;
            }
            i = end == std::string_view::npos ? formatCode.size() : end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == 'y' || c == 'Y' || c == 'd' || c == 'D') {
            hasDate = true;
        } else if (c == 'h' || c == 'H' || c == 's' || c == 'S') {
            hasTime = true;
        } else if (c == ';') {
            break;  // the first section decides
        }
    }
    if (hasDate && hasTime) {
        return CellFormatKind::DateTime;
    }
    if (hasDate) {
        return CellFormatKind::Date;
    }
    return hasTime ? CellFormatKind::Time : CellFormatKind::Number;
}

}  // namespace core

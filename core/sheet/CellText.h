#pragma once
// The text of a numeric workbook cell: a number as the plain decimal a user typed, a date as
// yyyy-mm-dd.

#include <string>
#include <string_view>

namespace core {

// What a cell's number format shows: a plain number, a date, a time of day, or both.
enum class CellFormatKind { Number, Date, Time, DateTime };

// The plain decimal text of a number as a spreadsheet program shows it (15 significant digits),
// never in exponent form: 13800138000, 12.5, 0.1.
std::string PlainNumberText(double value);

// A date serial number (days since 1899-12-30, with the 1900 leap-year quirk of spreadsheet
// programs; since 1904-01-01 when date1904) as "yyyy-mm-dd", "hh:nn:ss" or both, after kind.
std::string SerialDateText(double serial, bool date1904, CellFormatKind kind);

// The kind of an Excel number format, by its built-in id or its format code.
CellFormatKind FormatKindOf(int numberFormatId, std::string_view formatCode);

}  // namespace core

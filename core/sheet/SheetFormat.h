#pragma once
// How a sheet is laid out when it is saved as a workbook.

#include <string>
#include <vector>

namespace core {

struct SheetFormat {
    // The Excel number format of every written cell; "@" keeps numbers, dates and phone numbers as
    // the text they are. Empty: numbers are written as number cells, date-times as stored
    // ("yyyy-mm-dd hh:nn:ss") as date cells shown in that form, other texts as text.
    std::string textNumberFormat = "@";
    std::string sheetName = "Sheet1";
    // Column widths in characters, from the first column; columns past the list keep the default.
    std::vector<double> columnWidths;
};

}  // namespace core

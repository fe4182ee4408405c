#pragma once
// Number texts of the statistics: counts, stored numbers, averages and chart marks.

#include <string>
#include <string_view>

namespace core {

// "0.##": at most two decimals, no trailing zeros, at least one integer digit (90.17, 100, 0.5).
std::string FormatHundredths(double value);

// "##0.##%" of part in total, for chart marks; "0%" when the total is 0.
std::string FormatPercentMark(double part, double total);

// A number as stored and shown: general format with at most 15 significant digits (2.5, 100).
std::string GeneralNumberText(double value);

// A stored value read as text, shown in general format when it is a number, else as it is.
std::string StoredNumberText(std::string_view stored);

}  // namespace core

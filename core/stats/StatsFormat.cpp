/*
 * Turns doubles and stored values into the number texts of the statistics sheets, trimming
 * two-decimal output and leaving general format to PlainNumberText.
 */
#include "core/stats/StatsFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/NumberText.h"
#include "core/sheet/CellText.h"

namespace core {

std::string FormatHundredths(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    // "%.2f" always writes a decimal point, so trimming stops there at the latest: 90.10 gives
    // "90.1", and 100.00 gives "100." and then "100".
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    // A small negative such as -0.001 prints as "-0.00" and trims to "-0", which is shown as "0".
    return text == "-0" ? "0" : text;
}

std::string FormatPercentMark(double part, double total) {
    return FormatHundredths(total == 0 ? 0 : 100.0 * part / total) + "%";
}

std::string GeneralNumberText(double value) {
    return PlainNumberText(value);
}

std::string StoredNumberText(std::string_view stored) {
    // Non-numeric text is returned unchanged; a numeric one is parsed and reformatted, so "2.50"
    // shows in general format.
    if (!IsNumber(stored)) {
        return std::string(stored);
    }
    return GeneralNumberText(std::strtod(std::string(stored).c_str(), nullptr));
}

}  // namespace core

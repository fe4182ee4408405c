// Fuzzes the number, letter, date and address readers of core/NumberText, core/ListText, core/DateText
// and core/AddressText.
//
// Invariants:
// - IsNumber agrees with an independent reading of its number grammar.
// - A text that IsNumber accepts (and that holds no list separator) reads through SplitToFloats as one
//   number equal to strtod's reading in the C locale, or is refused only as out of range; a text it
//   refuses makes SplitToFloats throw std::invalid_argument.
// - FormatNumber of any finite value is a plain decimal (no exponent) that reads back as the value
//   rounded to 15 significant digits (when that rounding stays finite).
// - LetterIndex is -1 or the index whose OptionLetter is the text, upper-cased.
// - ParseDateTime either throws std::invalid_argument or gives a time that formats and reads back.
// - IsValidIPv4 never crashes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/AddressText.h"
#include "core/DateText.h"
#include "core/ListText.h"
#include "core/NumberText.h"
#include "fuzz/FuzzCheck.h"

namespace {

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// The grammar written out once more, as a different reading: split the text at the exponent
// letter and check each side.
bool ReferenceIsNumber(std::string_view t) {
    std::size_t i = t.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return false;
    t.remove_prefix(i);
    if (t[0] == '+' || t[0] == '-')
        t.remove_prefix(1);
    if (t.empty())
        return false;
    const std::size_t e = t.find_first_of("eE");
    const std::string_view mantissa = t.substr(0, e);
    const std::size_t dots = static_cast<std::size_t>(std::count(mantissa.begin(), mantissa.end(), '.'));
    if (dots > 1)
        return false;
    for (char c : mantissa) {
        if (c != '.' && !Digit(c))
            return false;
    }
    if (e == std::string_view::npos)
        return true;
    std::string_view exponent = t.substr(e + 1);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
        exponent.remove_prefix(1);
    if (exponent.empty())
        return false;
    for (char c : exponent) {
        if (!Digit(c))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // IsNumber against the reference.
    const bool number = core::IsNumber(text);
    CHECK(number == ReferenceIsNumber(text), text);

    // SplitToFloats of the text as one item.
    if (text.find(core::ListSeparator) == std::string_view::npos &&
        text.find_first_of("\r\n\"'") == std::string_view::npos) {
        bool threw = false;
        bool outOfRange = false;
        core::TFArray values;
        try {
            values = core::SplitToFloats(text, core::ListSeparator);
        } catch (const std::invalid_argument& e) {
            threw = true;
            outOfRange = std::strncmp(e.what(), "number out of range:", 20) == 0;
        }
        bool blank = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) <= ' '; });
        if (blank) {
            CHECK(!threw && values.empty(), text);
        } else if (!number) {
            CHECK(threw && !outOfRange, text);
        } else if (!threw) {
            CHECK(values.size() == 1, text);
            // strtod in the C locale (the fuzzer never changes the locale) on the text as written.
            std::string copy(text);
            const std::size_t digits = copy.find_first_of("0123456789");
            const std::size_t exponent = copy.find_first_of("eE");
            const bool mantissaDigits =
                digits != std::string::npos && (exponent == std::string::npos || digits < exponent);
            if (mantissaDigits) {
                const double expected = std::strtod(copy.c_str(), nullptr);
                CHECK(values[0] == expected, text);
            } else {
                CHECK(values[0] == 0.0, text);
            }
            CHECK(std::isfinite(values[0]), text);
        } else {
            CHECK(outOfRange, text);
        }
    }

    // FormatNumber of the input's bytes as a double.
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        if (std::isfinite(value)) {
            const std::string formatted = core::FormatNumber(value);
            CHECK(core::IsNumber(formatted), formatted);
            CHECK(formatted.find_first_of("eE") == std::string::npos, formatted);
            char rounded[40];
            std::snprintf(rounded, sizeof rounded, "%.15g", value);
            // Near the largest double, rounding to 15 digits goes past it: no number to read back.
            if (std::isfinite(std::strtod(rounded, nullptr))) {
                const core::TFArray back = core::SplitToFloats(formatted, core::ListSeparator);
                CHECK(back.size() == 1 && back[0] == std::strtod(rounded, nullptr), formatted);
            }
        }
    }

    // Letters.
    const int index = core::LetterIndex(text);
    if (index >= 0) {
        CHECK(index < 26 && text.size() == 1, text);
        CHECK(core::OptionLetter(index)[0] == (text[0] & ~0x20), text);
    }

    // Dates.
    try {
        const std::tm time = core::ParseDateTime(text);
        const std::string formatted = core::FormatDateTime(time);
        CHECK(formatted.size() == 19, text);
        const std::tm again = core::ParseDateTime(formatted);
        CHECK(core::FormatDateTime(again) == formatted, text);
        CHECK(again.tm_wday == time.tm_wday && again.tm_yday == time.tm_yday, text);
        // A schedule holds exactly the stored times from the first to the last it allows.
        CHECK(core::InScheduleRange(time) ==
                  (formatted >= core::FirstScheduleTime && formatted <= core::LastScheduleTime),
              text);
    } catch (const std::invalid_argument&) {
    }

    // Addresses.
    if (core::IsValidIPv4(text)) {
        CHECK(text.find_first_not_of("0123456789.") == std::string_view::npos, text);
    }
    return 0;
}

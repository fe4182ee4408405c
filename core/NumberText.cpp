/*
 * Parses and writes decimal numbers. ScanNumber checks the grammar once and gives IsNumber and
 * ParseNumber the sign and the text after it. ParseNumber reads that text with std::from_chars,
 * which ignores the locale, and ReadNumberItem turns a refusal into an exception. ParseInteger has
 * its own stricter path, and FormatNumber rounds through scientific notation, then lays the digits
 * out as a plain decimal.
 */
#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "core/AsciiText.h"

namespace core {

namespace {

// The parts of a text that passed the IsNumber grammar.
struct NumberParts {
    bool negative = false;
    bool hasMantissaDigits = false;
    std::string_view body;  // after the blanks and the sign
};

// Checks the IsNumber grammar; fills parts when it holds.
bool ScanNumber(std::string_view text, NumberParts& parts) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    // The sign is taken off here and put back on the value later, because std::from_chars reads no
    // leading '+'.
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        parts.negative = text[i] == '-';
        ++i;
    }
    const std::size_t bodyStart = i;
    if (i == n)
        return false;  // at least one more character after the sign
    // Digits on either side of the point count, so "." and ".e3" pass the grammar with no digits
    // at all.
    bool digits = false;
    while (i < n && IsAsciiDigit(text[i])) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsAsciiDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        // An exponent needs at least one digit, so "1e" and "1e+" are refused.
        if (i == n || !IsAsciiDigit(text[i]))
            return false;
        while (i < n && IsAsciiDigit(text[i]))
            ++i;
    }
    if (i != n)
        return false;
    parts.hasMantissaDigits = digits;
    parts.body = text.substr(bodyStart);
    return true;
}

}  // namespace

bool IsNumber(std::string_view text) {
    NumberParts parts;
    return ScanNumber(text, parts);
}

std::optional<double> ParseNumber(std::string_view text) {
    NumberParts parts;
    if (!ScanNumber(text, parts)) {
        return std::nullopt;
    }
    if (!parts.hasMantissaDigits) {
        // "e5", "." and the like read as 0.
        return parts.negative ? -0.0 : 0.0;
    }
    double value = 0.0;
    const char* first = parts.body.data();
    const char* last = first + parts.body.size();
    // A value beyond a double gives a result_out_of_range error, and the read must use the whole
    // body, so such a text gives nothing rather than a clamped value.
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return parts.negative ? -value : value;
}

double ReadNumberItem(std::string_view text) {
    if (const std::optional<double> value = ParseNumber(text)) {
        return *value;
    }
    // Only a refused text is scanned again, to say which way it failed.
    throw std::invalid_argument((IsNumber(text) ? "number out of range: \"" : "not a number: \"") +
                                std::string(text) + "\"");
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // std::from_chars takes a '-' but no '+', so a '+' is dropped first; "+-1" would then read as
    // -1, hence the check.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Nothing is returned for empty text after the blanks, a value beyond 64 bits, or trailing
    // characters such as "12 " and "1.5".
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::string FormatNumber(double value) {
    if (value == 0.0)
        return "0";  // also -0
    if (!std::isfinite(value)) {
        // Infinity and NaN keep the text std::to_chars gives them.
        char special[8];
        return std::string(special, std::to_chars(special, special + sizeof special, value).ptr);
    }
    // The 15 significant digits and the exponent, then written out as a plain decimal.
    char scientific[32];
    // A precision of SignificantDigits - 1 after the point gives 15 significant digits, so 123.45
    // is written "1.23450000000000e+02".
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, value,
                                       std::chars_format::scientific, SignificantDigits - 1);
    std::string_view text(scientific, static_cast<std::size_t>(written.ptr - scientific));
    const bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const std::size_t e = text.find('e');
    // These are the mantissa digits without the point, with trailing zeros dropped, e.g. "12345".
    // The first digit of a nonzero value is never 0, so at least one digit stays.
    std::string digits = std::string(text.substr(0, 1)) + std::string(text.substr(2, e - 2));
    digits.erase(digits.find_last_not_of('0') + 1);
    const bool negativeExponent = text[e + 1] == '-';
    int exponent = 0;
    // The exponent's sign is read apart, because from_chars reads no '+', so its digits start two
    // places after 'e'.
    std::from_chars(text.data() + e + 2, text.data() + text.size(), exponent);
    if (negativeExponent)
        exponent = -exponent;

    std::string result = negative ? "-" : "";
    const auto integerDigits = static_cast<std::size_t>(exponent + 1);
    // Exponent -4 with digits "1" gives "0.0001". Exponent 5 with "1" gives "100000". Exponent 2
    // with "12345" takes the last branch and gives "123.45".
    if (exponent < 0) {
        result += "0.";
        result.append(static_cast<std::size_t>(-exponent - 1), '0');
        result += digits;
    } else if (digits.size() <= integerDigits) {
        result += digits;
        result.append(integerDigits - digits.size(), '0');
    } else {
        result += digits.substr(0, integerDigits);
        result += '.';
        result += digits.substr(integerDigits);
    }
    return result;
}

}  // namespace core

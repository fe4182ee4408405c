#pragma once
// Dates as the database stores them: "yyyy-mm-dd hh:nn:ss" in local time. Safe on any thread.

#include <ctime>
#include <string>
#include <string_view>

namespace core {

// Reads "yyyy-mm-dd" with an optional " hh:nn:ss"; throws std::invalid_argument otherwise.
std::tm ParseDateTime(std::string_view text);
// The local time of a moment (thread-safe).
std::tm LocalTime(std::time_t time);
// Formats a local time as "yyyy-mm-dd hh:nn:ss", the stored date format.
std::string FormatDateTime(const std::tm& time);
// The current local time as "yyyy-mm-dd hh:nn:ss".
std::string NowText();

}  // namespace core

#pragma once
// Dates as the database stores them: "yyyy-mm-dd hh:nn:ss" in local time. Safe on any thread.

#include <ctime>
#include <string>
#include <string_view>

namespace core {

// Reads "yyyy-mm-dd" with an optional " hh:nn:ss"; throws std::invalid_argument otherwise.
std::tm ParseDateTime(std::string_view text);
// The moments a topic's opening and closing times can hold, the first and last that every reader of
// them (the time-of-day arithmetic of the service, a 4-digit year) takes.
inline constexpr const char* FirstScheduleTime = "1970-01-01 00:00:00";
inline constexpr const char* LastScheduleTime = "9999-12-31 23:59:59";
// True for a time read by ParseDateTime that lies between them.
bool InScheduleRange(const std::tm& time);
// The local time of a moment (thread-safe).
std::tm LocalTime(std::time_t time);
// Formats a local time as "yyyy-mm-dd hh:nn:ss", the stored date format.
std::string FormatDateTime(const std::tm& time);
// The current local time as "yyyy-mm-dd hh:nn:ss".
std::string NowText();

}  // namespace core

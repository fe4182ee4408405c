#pragma once
// Birth dates typed into an import sheet. The short date forms of the locale are yyyy-mm-dd and
// yyyy/m/d; either separator takes months and days with or without a leading zero
// (1990-2-3, 1990/02/03), as long as both separators are the same. A time of midnight after the
// date (" 00:00:00", " 0:00") is allowed: workbooks give date-time cells so. Nothing else is a date.

#include <optional>
#include <string>
#include <string_view>

namespace core::admin {

// The date as "yyyy-mm-dd", or nothing when the text is not a real calendar date in one of the
// accepted forms (1990-02-30 is not).
std::optional<std::string> ParseImportDate(std::string_view text);

}  // namespace core::admin

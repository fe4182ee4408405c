#pragma once
// The summary sheets of all registered users and of one user.

#include <cstdint>
#include <ctime>

#include "core/SqliteConnection.h"
#include "core/stats/SummarySheet.h"

namespace core {

// Fill `sheet` inside one read transaction; a failure (database error, a birthday that is not a
// date) throws and leaves the rows built so far. A user that does not exist gives no rows.
void BuildAllUsersSheet(TSqliteConnection& connection, SummarySheet& sheet);
void BuildUserSheet(TSqliteConnection& connection, std::int64_t userId, std::time_t now, SummarySheet& sheet);

// Whole years between a stored birthday and now: days between the instants / 365.25, truncated.
// Throws std::invalid_argument for a birthday that is not "yyyy-mm-dd[ hh:nn:ss]".
int AgeInYears(const std::string& birthday, std::time_t now);

bool UserExists(TSqliteConnection& connection, std::int64_t userId);

}  // namespace core

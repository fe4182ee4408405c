#pragma once
// The marking sheet: the answers of a topic to be marked by hand, one a row, for a teacher who
// marks in a spreadsheet; and the same sheet read back with the points (and comments) filled in.

#include <cstdint>
#include <string>
#include <vector>

#include "core/marking/MarkStore.h"
#include "core/sheet/Report.h"
#include "core/sheet/Sheet.h"

namespace core::marking {

// The header row, in column order.
const std::vector<std::string>& MarkingSheetHeaders();

// Every essay answer of the topic that holds text, marked or not ("评分" empty until marked).
// The topic must be marked by hand (MarkStore::IsMarkTopic).
Report MarkingReport(MarkStore& store, std::int64_t topicId);

struct MarkImportResult {
    std::vector<std::string> faults;  // "H3：reason", one per faulty cell; nothing stored when any
    int stored = 0;                   // marks stored (rows with an empty "评分" are left unmarked)
};

// Checks every row, then stores all marks in one transaction, or none when a row is faulty.
MarkImportResult ImportMarks(MarkStore& store, const Sheet& sheet);

}  // namespace core::marking

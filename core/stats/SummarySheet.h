#pragma once
// A two-column summary sheet: one statistic per row, a label and a value text.

#include <string>
#include <vector>

#include "core/sheet/Sheet.h"

namespace core {

struct SummaryRow {
    std::string label;
    std::string value;
};

struct SummarySheet {
    std::string caption;  // of the window that shows it
    std::string title;    // of the sheet when it is printed or saved
    std::vector<SummaryRow> rows;

    // Gives the rows their labels with empty values, so that a build failing half-way still
    // shows every label, and the values filled so far.
    void SetLabels(const std::vector<std::string>& labels);
    // The value of the row with this label; throws std::logic_error for an unknown label.
    void SetValue(const std::string& label, std::string value);
    // Label and value per row as a printed or saved sheet and the reports hold them: the value
    // without the blank the window shows before it, so that a count is a number ("3", not " 3").
    Sheet ToSheet() const;
};

}  // namespace core

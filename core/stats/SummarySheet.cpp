/*
 * Keeps a summary sheet's rows in label order: SetLabels replaces every row with an empty value,
 * SetValue fills the first row whose label matches, and ToSheet copies label and value out with
 * the value's leading blanks removed.
 */
#include "core/stats/SummarySheet.h"

#include <stdexcept>

namespace core {

void SummarySheet::SetLabels(const std::vector<std::string>& labels) {
    rows.clear();
    for (const std::string& label : labels) {
        rows.push_back({label, {}});
    }
}

void SummarySheet::SetValue(const std::string& label, std::string value) {
    for (SummaryRow& row : rows) {
        if (row.label == label) {
            row.value = std::move(value);
            return;
        }
    }
    throw std::logic_error("The summary sheet has no row " + label);
}

Sheet SummarySheet::ToSheet() const {
    Sheet sheet;
    for (const SummaryRow& row : rows) {
        // An empty or all-blank value gives an empty cell; " 3" gives "3".
        const std::size_t start = row.value.find_first_not_of(' ');
        sheet.AddRow({row.label, start == std::string::npos ? std::string() : row.value.substr(start)});
    }
    return sheet;
}

}  // namespace core

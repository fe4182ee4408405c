#pragma once
// A report as it leaves the program: a titled sheet and how it is laid out in a workbook. The
// statistics and the marking sheet both build reports; the windows and the headless program open
// or write them without knowing which built one. Question titles are HTML; a cell holds their text.

#include <string>

#include "core/sheet/Sheet.h"
#include "core/sheet/SheetFormat.h"

namespace core {

struct Report {
    std::string title;
    Sheet sheet;
    SheetFormat format;  // sheet name and column widths for a workbook
};

// The text of an HTML fragment for a cell: tags dropped, <br> as a blank, common entities read.
std::string PlainTextOfHtml(const std::string& html);

}  // namespace core

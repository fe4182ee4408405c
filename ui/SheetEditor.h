#pragma once
// The sheet editor "表格编辑器": shows a sheet, lets the user change its cells, load a workbook into
// it, print it (with preview) and save it as .xlsx or CSV. Reports open in it; the user import
// edits its sheet in it.

#include <optional>
#include <string>
#include <vector>

#include "core/sheet/Sheet.h"
#include "core/sheet/SheetFormat.h"

namespace ui {

// Where the editor opens, in screen pixels (the caller passes its own window's place).
struct SheetEditorPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct SheetEditorRequest {
    // The sheet's title: the printed heading and the proposed file name.
    std::string title;
    core::Sheet sheet;
    // How the sheet is saved as .xlsx; an empty textNumberFormat writes numbers as number cells,
    // an empty sheet name means the title and no widths the widths shown.
    core::SheetFormat format{.textNumberFormat = "", .sheetName = "", .columnWidths = {}};
    // Column widths shown, in pixels, from the first column.
    std::vector<int> columnPixels;
    // The first column holds row labels: drawn white on green, as the summary sheets print them.
    bool labelColumn = false;
    std::optional<SheetEditorPlacement> placement;
};

class ISheetEditor {
public:
    virtual ~ISheetEditor() = default;
    // Runs modally. The sheet as the user left it (trailing empty rows and columns removed) when
    // the editor was closed with "确定"; nothing when it was cancelled.
    virtual std::optional<core::Sheet> Edit(const SheetEditorRequest& request) = 0;
};

}  // namespace ui

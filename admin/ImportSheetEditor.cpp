/*
 * Adapts the general sheet editor into the import window's editing function: the current import
 * sheet opens in an editor placed over the anchor, and a cancelled edit returns nothing, leaving
 * the import sheet unchanged.
 */
#include "admin/ImportSheetEditor.h"

#include "ui/QtSheetEditor.h"

namespace admin {

TfrmAddUsers::TSheetEditor ImportSheetEditor(ui::ISheetEditor& sheets, const QWidget& anchor) {
    return [&sheets,
            &anchor](const core::admin::TImportSheet& current) -> std::optional<core::admin::TImportSheet> {
        ui::SheetEditorRequest request{
            .title = "用户导入",
            .sheet = core::Sheet(current),
            .format = {.textNumberFormat = "@", .sheetName = "Sheet1", .columnWidths = {}},
            .columnPixels = {},
            .labelColumn = false,
            .placement = ui::PlacementOver(anchor)};
        auto edited = sheets.Edit(request);
        if (!edited) {
            return std::nullopt;
        }
        return edited->Rows();
    };
}

}  // namespace admin

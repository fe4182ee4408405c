#include "admin/ImportSheetEditor.h"

namespace admin {

TfrmAddUsers::TSheetEditor ImportSheetEditor(ui::ISheetEditor& sheets, const QWidget& anchor) {
    return [&sheets,
            &anchor](const core::admin::TImportSheet& current) -> std::optional<core::admin::TImportSheet> {
        const QRect frame = anchor.frameGeometry();
        ui::SheetEditorRequest request{
            .title = "用户导入",
            .sheet = core::Sheet(current),
            .format = {.textNumberFormat = "@", .sheetName = "Sheet1", .columnWidths = {}},
            .columnPixels = {},
            .labelColumn = false,
            .placement = ui::SheetEditorPlacement{frame.left(), frame.top(), frame.width(), frame.height()}};
        auto edited = sheets.Edit(request);
        if (!edited) {
            return std::nullopt;
        }
        return edited->Rows();
    };
}

}  // namespace admin

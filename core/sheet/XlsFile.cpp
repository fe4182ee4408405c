#include "core/sheet/XlsFile.h"

#include <freexl.h>

#include "core/sheet/CellText.h"

namespace core {

namespace {

class XlsHandle {
public:
    explicit XlsHandle(const std::string& path) {
        const int result = freexl_open(path.c_str(), &m_handle);
        if (result != FREEXL_OK) {
            freexl_close(m_handle);
            throw SheetError("Cannot read the workbook \"" + path + "\" (" + Cause(result) + ")");
        }
    }
    ~XlsHandle() { freexl_close(m_handle); }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;

    const void* Get() const { return m_handle; }

    static std::string Cause(int result) {
        switch (result) {
            case FREEXL_FILE_NOT_FOUND:
                return "file not found";
            case FREEXL_CRAFTED_FILE:
                return "the file is damaged";
            case FREEXL_INSUFFICIENT_MEMORY:
                return "out of memory";
            case FREEXL_UNSUPPORTED_CHARSET:
                return "unsupported character set";
            default:
                return "not an Excel 97-2003 workbook, error " + std::to_string(result);
        }
    }

private:
    const void* m_handle = nullptr;
};

std::string CellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return std::to_string(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return PlainNumberText(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return cell.value.text_value == nullptr ? std::string() : std::string(cell.value.text_value);
        default:
            return {};
    }
}

}  // namespace

Sheet ReadXls(const std::string& path) {
    XlsHandle xls(path);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.Get(), 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls.Get(), &rows, &columns) != FREEXL_OK) {
        throw SheetError("The workbook \"" + path + "\" has no readable worksheet");
    }
    Sheet sheet;
    for (unsigned int row = 0; row < rows; ++row) {
        Sheet::Row cells(columns);
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls.Get(), row, column, &cell) != FREEXL_OK) {
                throw SheetError("The workbook \"" + path + "\" has a damaged cell at " + ColumnName(column) +
                                 std::to_string(row + 1));
            }
            cells[column] = CellText(cell);
        }
        sheet.AddRow(std::move(cells));
    }
    sheet.TrimEmptyEdges();
    return sheet;
}

}  // namespace core

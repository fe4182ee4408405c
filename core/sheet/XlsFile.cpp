#include "core/sheet/XlsFile.h"

#include <freexl.h>

#include <filesystem>

#include "core/sheet/CellText.h"
#include "core/sheet/SheetCells.h"

namespace core {

namespace {

class XlsHandle {
public:
    explicit XlsHandle(const std::string& path) {
        const int result = freexl_open(path.c_str(), &m_handle);
        if (result != FREEXL_OK) {
            freexl_close(m_handle);
            throw SheetError("无法读取工作簿“" + path + "”（" + Cause(result) + "）");
        }
    }
    ~XlsHandle() { freexl_close(m_handle); }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;

    const void* Get() const { return m_handle; }

    static std::string Cause(int result) {
        switch (result) {
            case FREEXL_FILE_NOT_FOUND:
                return "文件不存在";
            case FREEXL_CRAFTED_FILE:
                return "文件已损坏";
            case FREEXL_INSUFFICIENT_MEMORY:
                return "内存不足";
            case FREEXL_UNSUPPORTED_CHARSET:
                return "不支持的字符集";
            default:
                return "不是 Excel 97-2003 工作簿，错误 " + std::to_string(result);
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
    // The library reads the whole file into memory: refuse a large one before it does.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > SheetLimits::MaxFileBytes) {
        ReadWorkbookBytes(path);  // throws the message for the missing or the too large file
    }
    XlsHandle xls(path);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.Get(), 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls.Get(), &rows, &columns) != FREEXL_OK) {
        throw SheetError("工作簿“" + path + "”中没有可读的工作表");
    }
    // Every cell of the stated area is visited: the area must be within the limits first.
    if (rows > SheetLimits::MaxRows || columns > SheetLimits::MaxColumns ||
        std::size_t{rows} * columns > SheetLimits::MaxCells) {
        throw SheetError("工作簿“" + path + "”的工作表有 " + std::to_string(rows) + " 行 × " +
                         std::to_string(columns) + " 列，超过可读取的范围（最多 " +
                         std::to_string(SheetLimits::MaxColumns) + " 列、" +
                         std::to_string(SheetLimits::MaxCells) + " 个单元格；用户导入表格需要 14 列）");
    }
    SheetCells cells;
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls.Get(), row, column, &cell) != FREEXL_OK) {
                throw SheetError("工作簿“" + path + "”的单元格" + CellPlace(row, column) + "已损坏");
            }
            cells.Set(row, column, CellText(cell));
        }
    }
    return cells.Build();
}

}  // namespace core

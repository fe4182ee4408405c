// questionnaire-xls-reader: reads the first worksheet of the .xls workbook on its standard input
// with libfreexl inside a sandbox and writes the cells on its standard output (the protocol of
// core/sheet/XlsReaderProtocol.h). The programs start it for every .xls file: the library has
// memory faults on damaged files, and here such a fault can reach nothing but this process.

#include <freexl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "core/sheet/CellText.h"
#include "core/sheet/SheetCells.h"
#include "core/sheet/XlsReaderProtocol.h"
#include "core/sheet/xlsreader/XlsSandbox.h"

namespace {

using core::xlsreader::XlsRefusal;

// Standard output, kept until Flush: a refusal found halfway through the cells replaces the
// cells read so far, so the program gets one answer or the other.
class Output {
public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Number(std::uint64_t number) { Bytes(&number, sizeof number); }
    void Text(const std::string& text) {
        Number(text.size());
        Bytes(text.data(), text.size());
    }
    void Flush() {
        const char* bytes = m_buffer.data();
        std::size_t size = m_buffer.size();
        while (size > 0) {
            const ssize_t written = write(STDOUT_FILENO, bytes, size);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                _exit(3);
            }
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
        m_buffer.clear();
    }

private:
    void Bytes(const void* data, std::size_t size) { m_buffer.append(static_cast<const char*>(data), size); }

    std::string m_buffer;
};

[[noreturn]] void Refuse(XlsRefusal refusal, std::uint64_t first = 0, std::uint64_t second = 0) {
    Output output;
    output.Number(core::xlsreader::RefusalFollows);
    output.Number(static_cast<std::uint64_t>(refusal));
    output.Number(first);
    output.Number(second);
    output.Flush();
    _exit(core::xlsreader::ExitRefused);
}

std::string CellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return std::to_string(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return core::PlainNumberText(cell.value.double_value);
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

// The first worksheet, cell by cell; the handle is never closed (the process ends).
[[noreturn]] void ReadWorkbook(const char* path) {
    const void* xls = nullptr;
    const int opened = freexl_open(path, &xls);
    if (opened != FREEXL_OK) {
        Refuse(XlsRefusal::OpenFailed, static_cast<std::uint64_t>(static_cast<std::int64_t>(opened)));
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls, &rows, &columns) != FREEXL_OK) {
        Refuse(XlsRefusal::NoWorksheet);
    }
    // Every cell of the stated area is visited and sent: the area must be within the limits first.
    using core::SheetLimits;
    if (rows > SheetLimits::MaxRows || columns > SheetLimits::MaxColumns ||
        std::size_t{rows} * columns > SheetLimits::MaxCells) {
        Refuse(XlsRefusal::TooLarge, rows, columns);
    }
    Output output;
    output.Number(core::xlsreader::SheetFollows);
    output.Number(rows);
    output.Number(columns);
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls, row, column, &cell) != FREEXL_OK) {
                Refuse(XlsRefusal::DamagedCell, row, column);
            }
            output.Text(CellText(cell));
        }
    }
    output.Flush();
    _exit(core::xlsreader::ExitSheet);
}

}  // namespace

int main() {
    // The filter allows opening this very array and nothing else.
    static const char inputPath[] = "/proc/self/fd/0";
    static_assert(sizeof inputPath > 1);
    if (!core::xlsreader::EnterXlsSandbox(inputPath)) {
        return 4;
    }
    ReadWorkbook(inputPath);
}

// questionnaire-xls-reader: reads the first worksheet of the .xls workbook on its standard input
// with libfreexl inside a sandbox and writes the cells on its standard output (the protocol of
// core/sheet/XlsReaderProtocol.h). The programs start it for every .xls file: the library has
// memory faults on damaged files, and here such a fault can reach nothing but this process.

#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/sheet/CellText.h"
#include "core/sheet/SheetCells.h"
#include "core/sheet/XlsReaderProtocol.h"
#include "core/sheet/xlsreader/CompoundFileRepair.h"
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

// The whole input (the program refuses files over 64 MB before it starts the reader).
std::string ReadInput() {
    std::string input;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || input.size() > core::SheetLimits::MaxFileBytes) {
            _exit(3);
        }
        input.append(buffer, static_cast<std::size_t>(got));
    }
    return input;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

int main() {
    // The library opens files by name only. The filter allows opening this very array and nothing
    // else: standard input by its name, or the memory file that holds a repaired copy of it.
    static char inputPath[32] = "/proc/self/fd/0";
    const int scratch = memfd_create("workbook", 0);
    if (!core::xlsreader::EnterXlsSandbox(inputPath, scratch)) {
        return core::xlsreader::ExitNoSandbox;
    }
    if (scratch >= 0) {
        if (const auto repaired = core::xlsreader::RepairSmallWorkbook(ReadInput())) {
            if (WriteAll(scratch, *repaired)) {
                std::snprintf(inputPath, sizeof inputPath, "/proc/self/fd/%d", scratch);
            }
        }
    }
    ReadWorkbook(inputPath);
}

#include "core/sheet/XlsFile.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/sheet/CellText.h"
#include "core/sheet/SheetCells.h"

// The address sanitizer (gcc says so with a macro, clang with a feature test).
#if defined(__SANITIZE_ADDRESS__)
#define QN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QN_ADDRESS_SANITIZER 1
#endif
#endif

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

// The worksheet read by the library in this process.
Sheet ReadWithLibrary(const std::string& path) {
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

// ---- the child process ----

// How long a child may read.
constexpr int ChildSeconds = 60;

void WriteAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            _exit(3);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void WriteNumber(int fd, std::uint64_t number) {
    WriteAll(fd, &number, sizeof number);
}

void WriteText(int fd, const std::string& text) {
    WriteNumber(fd, text.size());
    WriteAll(fd, text.data(), text.size());
}

// What the child writes first: a sheet (rows, columns, then every cell) or a refusal's message.
constexpr std::uint64_t SheetFollows = 0;
constexpr std::uint64_t RefusalFollows = 1;

// In the child: the sheet (status 0) or the message of the refusal (status 1) on fd, then the end.
[[noreturn]] void ReadInChild(const std::string& path, int fd) {
    const rlimit seconds{ChildSeconds, ChildSeconds};
    setrlimit(RLIMIT_CPU, &seconds);
#if !defined(QN_ADDRESS_SANITIZER)
    // How much memory a child may take. The address sanitizer reserves far more address space
    // than it uses, so it goes without.
    constexpr rlim_t ChildDataBytes = rlim_t{1} << 30;
    const rlimit data{ChildDataBytes, ChildDataBytes};
    setrlimit(RLIMIT_DATA, &data);
#endif
    try {
        const Sheet sheet = ReadWithLibrary(path);
        WriteNumber(fd, SheetFollows);
        WriteNumber(fd, sheet.RowCount());
        WriteNumber(fd, sheet.ColumnCount());
        for (const Sheet::Row& row : sheet.Rows()) {
            for (const std::string& cell : row) {
                WriteText(fd, cell);
            }
        }
        _exit(0);
    } catch (const SheetError& error) {
        WriteNumber(fd, RefusalFollows);
        WriteText(fd, error.what());
        _exit(1);
    } catch (...) {
        _exit(2);
    }
}

// Reads what the child writes, within the sheet limits and the child's time.
class ChildOutput {
public:
    ChildOutput(int fd, const std::string& path) : m_fd(fd), m_path(path) {}

    std::uint64_t Number() {
        std::uint64_t number = 0;
        Read(&number, sizeof number);
        return number;
    }
    std::string Text() {
        const std::uint64_t length = Number();
        if (length > SheetLimits::MaxTextBytes) {
            throw Damaged();
        }
        std::string text(length, '\0');
        Read(text.data(), text.size());
        return text;
    }
    SheetError Damaged() const {
        return SheetError("无法读取工作簿“" + m_path + "”（文件已损坏或读取超时）");
    }

private:
    void Read(void* data, std::size_t size) {
        char* bytes = static_cast<char*>(data);
        while (size > 0) {
            pollfd ready{m_fd, POLLIN, 0};
            const int remaining = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       m_deadline - std::chrono::steady_clock::now())
                                                       .count());
            const int polled = remaining > 0 ? poll(&ready, 1, remaining) : 0;
            if (polled < 0 && errno == EINTR) {
                continue;
            }
            const ssize_t got = polled > 0 ? read(m_fd, bytes, size) : -1;
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                throw Damaged();
            }
            bytes += got;
            size -= static_cast<std::size_t>(got);
        }
    }

    int m_fd;
    std::string m_path;
    std::chrono::steady_clock::time_point m_deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(ChildSeconds + 5);
};

}  // namespace

Sheet ReadXls(const std::string& path) {
    // The library reads the whole file into memory: refuse a large one before it does.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > SheetLimits::MaxFileBytes) {
        ReadWorkbookBytes(path);  // throws the message for the missing or the too large file
    }
    // The library has memory errors on damaged files (found by fuzzing: a stack buffer overrun in
    // its text conversion). It reads in a child process, so such a file is refused, never a
    // crash of the program or a way into it.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw SheetError("无法读取工作簿“" + path + "”：无法创建管道");
    }
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        throw SheetError("无法读取工作簿“" + path + "”：无法创建子进程");
    }
    if (child == 0) {
        close(pipeEnds[0]);
        ReadInChild(path, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    ChildOutput output(pipeEnds[0], path);
    SheetCells cells;
    std::optional<SheetError> refusal;
    try {
        if (output.Number() != SheetFollows) {
            throw SheetError(output.Text());
        }
        const std::uint64_t rows = output.Number();
        const std::uint64_t columns = output.Number();
        if (rows > SheetLimits::MaxRows || columns > SheetLimits::MaxColumns ||
            rows * columns > SheetLimits::MaxCells) {
            throw output.Damaged();
        }
        for (std::uint64_t row = 0; row < rows; ++row) {
            for (std::uint64_t column = 0; column < columns; ++column) {
                cells.Set(row, column, output.Text());
            }
        }
    } catch (const SheetError& failure) {
        refusal = failure;
    }
    close(pipeEnds[0]);
    if (refusal) {
        kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !refusal) {
        return cells.Build();
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && refusal) {
        throw *refusal;
    }
    throw output.Damaged();
}

}  // namespace core

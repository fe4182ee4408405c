#include "core/sheet/XlsFile.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/ProgramPaths.h"
#include "core/sheet/SheetCells.h"
#include "core/sheet/XlsReaderProtocol.h"

namespace core {

namespace {

using xlsreader::XlsRefusal;

// Said with every refusal of a file the library may simply not understand: another program that
// reads it saves a workbook anyone reads.
const std::string SaveAsXlsx = "。请用 Excel 或 LibreOffice 另存为 .xlsx";

std::string OpenCause(std::int64_t result) {
    switch (result) {
        case FREEXL_FILE_NOT_FOUND:
            return "文件不存在";
        case FREEXL_CRAFTED_FILE:
            return "文件已损坏";
        case FREEXL_INSUFFICIENT_MEMORY:
            return "内存不足";
        case FREEXL_UNSUPPORTED_CHARSET:
            return "不支持的字符集";
        case FREEXL_INVALID_MINI_STREAM:
        case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
            // The library reads a small workbook's stream only as Excel lays it out, not as
            // other writers do (SheetJS).
            return "读取组件不支持此文件的内部结构";
        default:
            return "不是 Excel 97-2003 工作簿，错误 " + std::to_string(result);
    }
}

SheetError Refusal(const std::string& path, XlsRefusal refusal, std::uint64_t first, std::uint64_t second) {
    switch (refusal) {
        case XlsRefusal::OpenFailed: {
            const auto result = static_cast<std::int64_t>(first);
            const bool understood = result == FREEXL_FILE_NOT_FOUND || result == FREEXL_INSUFFICIENT_MEMORY;
            return SheetError("无法读取工作簿“" + path + "”（" + OpenCause(result) + "）" +
                              (understood ? "" : SaveAsXlsx));
        }
        case XlsRefusal::NoWorksheet:
            return SheetError("工作簿“" + path + "”中没有可读的工作表" + SaveAsXlsx);
        case XlsRefusal::TooLarge:
            return SheetError("工作簿“" + path + "”的工作表有 " + std::to_string(first) + " 行 × " +
                              std::to_string(second) + " 列，超过可读取的范围（最多 " +
                              std::to_string(SheetLimits::MaxColumns) + " 列、" +
                              std::to_string(SheetLimits::MaxCells) + " 个单元格；用户导入表格需要 14 列）");
        case XlsRefusal::DamagedCell:
            return SheetError("工作簿“" + path + "”的单元格" + CellPlace(first, second) + "已损坏");
    }
    return SheetError("无法读取工作簿“" + path + "”（文件已损坏）");
}

SheetError Damaged(const std::string& path) {
    return SheetError("无法读取工作簿“" + path + "”（文件已损坏或读取超时）" + SaveAsXlsx);
}

// How long the reader may take, a little more than its CPU limit (it may also wait on the disk).
constexpr int ReaderSeconds = 65;

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return m_fd; }
    void Reset() {
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_fd = -1;
    }

private:
    int m_fd;
};

// Reads what the reader writes, within the sheet limits and the reader's time.
class ReaderOutput {
public:
    ReaderOutput(int fd, const std::string& path) : m_fd(fd), m_path(path) {}

    std::uint64_t Number() {
        std::uint64_t number = 0;
        Read(&number, sizeof number);
        return number;
    }
    std::string Text() {
        const std::uint64_t length = Number();
        m_textBytes += length;
        if (length > SheetLimits::MaxTextBytes || m_textBytes > SheetLimits::MaxTextBytes) {
            throw Damaged(m_path);
        }
        std::string text(length, '\0');
        Read(text.data(), text.size());
        return text;
    }
    // True when the reader wrote nothing more.
    bool AtEnd() {
        char extra = 0;
        try {
            Read(&extra, 1);
        } catch (const SheetError&) {
            return true;
        }
        return false;
    }

private:
    void Read(void* data, std::size_t size) {
        char* bytes = static_cast<char*>(data);
        while (size > 0) {
            pollfd ready{m_fd, POLLIN, 0};
            const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       m_deadline - std::chrono::steady_clock::now())
                                       .count();
            const int polled = remaining > 0 ? poll(&ready, 1, static_cast<int>(remaining)) : 0;
            if (polled < 0 && errno == EINTR) {
                continue;
            }
            const ssize_t got = polled > 0 ? read(m_fd, bytes, size) : -1;
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                throw Damaged(m_path);
            }
            bytes += got;
            size -= static_cast<std::size_t>(got);
        }
    }

    int m_fd;
    std::string m_path;
    std::uint64_t m_textBytes = 0;
    std::chrono::steady_clock::time_point m_deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(ReaderSeconds);
};

// The reader started on one workbook: the file as its standard input, a pipe as its standard
// output, nothing on its error output, no other descriptor and an empty environment (the database
// key may be in the program's).
class ReaderProcess {
public:
    ReaderProcess(const std::string& readerPath, int fileFd, const std::string& path) {
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            throw SheetError("无法读取工作簿“" + path + "”：无法创建管道");
        }
        m_output = std::make_unique<Descriptor>(pipeEnds[0]);
        const Descriptor writeEnd(pipeEnds[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fileFd, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        std::string program = readerPath;
        char* const arguments[] = {program.data(), nullptr};
        char* const environment[] = {nullptr};
        const int spawned =
            posix_spawn(&m_pid, readerPath.c_str(), &actions, nullptr, arguments, environment);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            throw SheetError("无法读取工作簿“" + path + "”：无法启动读取程序“" + readerPath + "”（" +
                             std::strerror(spawned) + "）");
        }
    }
    ~ReaderProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
    }
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    int Output() const { return m_output->Get(); }

    // The exit status, or -1 for a reader ended by a signal.
    int Wait() {
        m_output->Reset();
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill() { kill(m_pid, SIGKILL); }

private:
    pid_t m_pid = -1;
    std::unique_ptr<Descriptor> m_output;
};

}  // namespace

std::string XlsReaderPath() {
    const std::string beside = ProgramPaths::ExecutableFolder() + xlsreader::ReaderName;
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error)) {
        return beside;
    }
    return QN_XLS_READER_PATH;
}

Sheet ReadXls(const std::string& path) {
    return ReadXls(path, XlsReaderPath());
}

Sheet ReadXls(const std::string& path, const std::string& readerPath) {
    // The library reads the whole file into memory: refuse a large one before it does.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > SheetLimits::MaxFileBytes) {
        ReadWorkbookBytes(path);  // throws the message for the missing or the too large file
    }
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        ReadWorkbookBytes(path);
        throw SheetError("无法读取工作簿“" + path + "”");
    }
    // The library has memory faults on damaged files (found by fuzzing: a stack buffer overrun in
    // its text conversion, wild reads while it opens the file). It runs in the sandboxed reader,
    // where such a file is a refused file, never a crash of the program or a way into it.
    ReaderProcess reader(readerPath, file.Get(), path);
    ReaderOutput output(reader.Output(), path);
    SheetCells cells;
    std::optional<SheetError> refusal;
    bool refused = false;
    try {
        if (output.Number() == xlsreader::RefusalFollows) {
            refused = true;
            const auto kind = static_cast<XlsRefusal>(output.Number());
            const std::uint64_t first = output.Number();
            const std::uint64_t second = output.Number();
            refusal = Refusal(path, kind, first, second);
        } else {
            const std::uint64_t rows = output.Number();
            const std::uint64_t columns = output.Number();
            if (rows > SheetLimits::MaxRows || columns > SheetLimits::MaxColumns ||
                rows * columns > SheetLimits::MaxCells) {
                throw Damaged(path);
            }
            for (std::uint64_t row = 0; row < rows; ++row) {
                for (std::uint64_t column = 0; column < columns; ++column) {
                    cells.Set(row, column, output.Text());
                }
            }
        }
        if (!output.AtEnd()) {
            throw Damaged(path);
        }
    } catch (const SheetError& failure) {
        reader.Kill();
        refused = false;
        refusal = failure;
    }
    const int exitStatus = reader.Wait();
    if (exitStatus == xlsreader::ExitSheet && !refusal) {
        return cells.Build();
    }
    if (exitStatus == xlsreader::ExitRefused && refused) {
        throw *refusal;
    }
    if (exitStatus == xlsreader::ExitNoSandbox) {
        throw SheetError("无法读取工作簿“" + path + "”：本机不允许读取程序建立沙箱（seccomp）");
    }
    throw Damaged(path);
}

}  // namespace core

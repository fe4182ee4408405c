// A stand-in for the .xls reader: enters the same sandbox, then does what its input file says,
// and answers a one-cell sheet "ok" if it is still alive. "sheet" does nothing more; "open"
// opens another file, "socket" makes a network socket, "write" writes a file, "spawn" starts a
// process: the sandbox must kill the probe before it answers.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/sheet/XlsReaderProtocol.h"
#include "core/sheet/xlsreader/XlsSandbox.h"

namespace {

void WriteNumber(std::uint64_t number) {
    if (write(STDOUT_FILENO, &number, sizeof number) != sizeof number) {
        _exit(3);
    }
}

void AnswerOk() {
    WriteNumber(core::xlsreader::SheetFollows);
    WriteNumber(1);
    WriteNumber(1);
    WriteNumber(2);
    if (write(STDOUT_FILENO, "ok", 2) != 2) {
        _exit(3);
    }
}

}  // namespace

int main() {
    static const char inputPath[] = "/proc/self/fd/0";
    if (!core::xlsreader::EnterXlsSandbox(inputPath)) {
        return core::xlsreader::ExitNoSandbox;
    }
    char command[16] = {};
    const ssize_t got = read(STDIN_FILENO, command, sizeof command - 1);
    const std::string what(command, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (what.rfind("open", 0) == 0) {
        static_cast<void>(open("/etc/hostname", O_RDONLY));
    } else if (what.rfind("socket", 0) == 0) {
        static_cast<void>(socket(AF_INET, SOCK_STREAM, 0));
    } else if (what.rfind("write", 0) == 0) {
        static_cast<void>(open(inputPath, O_WRONLY));
    } else if (what.rfind("spawn", 0) == 0) {
        static_cast<void>(fork());
    }
    AnswerOk();
    return 0;
}

// Fuzzes the .xls reader of core/sheet: libfreexl in the sandboxed reader executable and the
// program's side of it (the answer it reads back, the limits around it). Each input is handed over
// as an in-memory file. The library itself is not instrumented: its faults show as readers killed by
// a signal, which must come back as refused files (the seeds hold such files).
//
// Invariants:
// - ReadXls gives a sheet or throws SheetError, nothing else, within the memory limits of the run;
//   no signal and no sanitizer report reach this process.
// - The sheet has the shape of every read sheet (fuzz/SheetShape.h).

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/sheet/XlsFile.h"
#include "fuzz/SheetShape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const int fd = memfd_create("fuzz.xls", 0);
    if (fd < 0) {
        return 0;
    }
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        try {
            fuzz::CheckSheetShape(core::ReadXls("/proc/self/fd/" + std::to_string(fd)), input);
        } catch (const core::SheetError&) {
        }
    }
    close(fd);
    return 0;
}

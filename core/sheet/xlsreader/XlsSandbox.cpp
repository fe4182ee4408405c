#include "core/sheet/xlsreader/XlsSandbox.h"

#include <fcntl.h>
#include <iconv.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>

namespace core::xlsreader {

namespace {

// How long the reader may compute, and how much memory it may map: a 64 MB workbook (the largest
// read at all) takes far less of both.
constexpr rlim_t CpuSeconds = 60;
constexpr rlim_t AddressSpaceBytes = rlim_t{1} << 30;
// Standard input, output and error, a memory file, the library's own opening of the input, and a
// spare.
constexpr rlim_t OpenFiles = 6;
// What may be written into the memory file: a repaired copy of the input, 64 MB at most.
constexpr rlim_t FileBytes = rlim_t{65} << 20;

bool SetLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return setrlimit(resource, &limit) == 0;
}

bool SetLimits() {
    // Past the soft CPU limit the kernel sends SIGXCPU, past the hard one SIGKILL.
    return SetLimit(RLIMIT_CPU, CpuSeconds, CpuSeconds + 1) &&
           SetLimit(RLIMIT_AS, AddressSpaceBytes, AddressSpaceBytes) &&
           SetLimit(RLIMIT_FSIZE, FileBytes, FileBytes) && SetLimit(RLIMIT_CORE, 0, 0) &&
           SetLimit(RLIMIT_NPROC, 0, 0);
}

// The library converts the workbook's texts with iconv, whose first use of a character set opens
// and maps a conversion module. The filter allows neither, so every set the library names is
// loaded now and stays loaded (a handle kept open keeps its module).
void LoadConversions() {
    static const char* const sets[] = {
        "UTF-16LE", "ASCII",  "CP437",  "CP720",  "CP737",  "CP775",  "CP850",  "CP852",   "CP855",
        "CP857",    "CP858",  "CP860",  "CP861",  "CP862",  "CP863",  "CP864",  "CP865",   "CP866",
        "CP869",    "CP874",  "CP932",  "CP936",  "CP949",  "CP950",  "CP1250", "CP1251",  "CP1252",
        "CP1253",   "CP1254", "CP1255", "CP1256", "CP1257", "CP1258", "CP1361", "MacRoman"};
    for (const char* set : sets) {
        static_cast<void>(iconv_open("UTF-8", set));
    }
}

class Filter {
public:
    Filter() : m_context(seccomp_init(SCMP_ACT_KILL_PROCESS)) {}
    ~Filter() { seccomp_release(m_context); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    bool Valid() const { return m_context != nullptr; }

    void Allow(int call) { Check(seccomp_rule_add(m_context, SCMP_ACT_ALLOW, call, 0)); }
    void Allow(int call, scmp_arg_cmp condition) {
        Check(seccomp_rule_add(m_context, SCMP_ACT_ALLOW, call, 1, condition));
    }
    void Allow(int call, scmp_arg_cmp first, scmp_arg_cmp second) {
        Check(seccomp_rule_add(m_context, SCMP_ACT_ALLOW, call, 2, first, second));
    }
    // A call this machine's architecture does not have (open on arm64) needs no rule.
    void AllowIfPresent(int call, scmp_arg_cmp first, scmp_arg_cmp second) {
        if (call >= 0) {
            Allow(call, first, second);
        }
    }

    bool Load() { return m_ok && seccomp_load(m_context) == 0; }

private:
    void Check(int result) { m_ok = m_ok && result == 0; }

    scmp_filter_ctx m_context;
    bool m_ok = true;
};

bool LoadFilter(const char* inputPath, int scratchFd) {
    Filter filter;
    if (!filter.Valid()) {
        return false;
    }
    const auto path = static_cast<scmp_datum_t>(reinterpret_cast<std::uintptr_t>(inputPath));
    // Read-only opening of the one name; write, create and truncate flags are refused.
    const scmp_arg_cmp readOnly = SCMP_CMP(2, SCMP_CMP_MASKED_EQ, O_ACCMODE | O_CREAT | O_TRUNC, O_RDONLY);
    filter.Allow(SCMP_SYS(openat), SCMP_A1(SCMP_CMP_EQ, path), readOnly);
    filter.AllowIfPresent(SCMP_SYS(open), SCMP_A0(SCMP_CMP_EQ, path),
                          SCMP_CMP(1, SCMP_CMP_MASKED_EQ, O_ACCMODE | O_CREAT | O_TRUNC, O_RDONLY));
    for (const int call :
         {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(lseek), SCMP_SYS(fstat),
          SCMP_SYS(close), SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise),
          SCMP_SYS(futex), SCMP_SYS(exit), SCMP_SYS(exit_group)}) {
        filter.Allow(call);
    }
    // fstat of an open descriptor only (glibc asks with an empty name), never of a path.
    filter.Allow(SCMP_SYS(newfstatat), SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
    // Memory for the heap, never executable.
    filter.Allow(SCMP_SYS(mmap), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    filter.Allow(SCMP_SYS(mprotect), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    // The answer goes to standard output, the pipe to the program.
    filter.Allow(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, STDOUT_FILENO));
    if (scratchFd >= 0) {
        filter.Allow(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(scratchFd)));
    }
    return filter.Load();
}

}  // namespace

bool EnterXlsSandbox(const char* inputPath, int scratchFd) {
    if (!SetLimits()) {
        return false;
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return false;
    }
    LoadConversions();
    // The descriptor limit comes after the conversions, whose loading opens files of its own.
    return SetLimit(RLIMIT_NOFILE, OpenFiles, OpenFiles) && LoadFilter(inputPath, scratchFd);
}

}  // namespace core::xlsreader

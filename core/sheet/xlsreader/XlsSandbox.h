#pragma once
// The confinement of the .xls reader: after EnterXlsSandbox the process may read the file it was
// given, write its standard output and end, nothing else. Any other system call (opening another
// file, a socket, a new process, executable memory) kills the process.

namespace core::xlsreader {

// Sets the resource limits (memory, CPU time, file size, few descriptors), forbids new
// privileges, loads the character conversions the library needs and installs the seccomp filter.
// inputPath is the one name that may be opened, read-only, and by this very pointer: the filter
// compares the address, not the text, since a filter cannot read the caller's memory.
// scratchFd (or -1): a memory file the process may write, the only descriptor besides standard
// output. False (with nothing confined for sure) when the kernel refuses a step.
bool EnterXlsSandbox(const char* inputPath, int scratchFd = -1);

}  // namespace core::xlsreader

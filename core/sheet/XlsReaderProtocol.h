#pragma once
// What the .xls reader executable (core/sheet/xlsreader) and ReadXls say to each other. The reader
// gets the workbook as its standard input and writes on its standard output, every number as
// 8 bytes in the machine's order, every text as its length and its bytes:
//   SheetFollows, rows, columns, then rows x columns texts (row by row); exit status 0;
//   RefusalFollows, one of XlsRefusal, two numbers (below); exit status 1.
// Anything else (a signal, another status, a short or long answer) is a damaged file.

#include <cstdint>

namespace core::xlsreader {

constexpr std::uint64_t SheetFollows = 0;
constexpr std::uint64_t RefusalFollows = 1;

enum class XlsRefusal : std::uint64_t {
    OpenFailed = 0,   // the library's result code (as a signed number)
    NoWorksheet = 1,  // nothing
    TooLarge = 2,     // rows, columns the worksheet states
    DamagedCell = 3,  // row, column
};

constexpr int ExitSheet = 0;
constexpr int ExitRefused = 1;
// The kernel refused a step of the sandbox: the reader reads nothing without it.
constexpr int ExitNoSandbox = 4;

// Executable file name, in the program folder beside the programs.
constexpr const char* ReaderName = "questionnaire-xls-reader";

}  // namespace core::xlsreader

// Tests of the workbook files: .xlsx both ways, .xls and CSV read, every cell as text.

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/Gbk.h"
#include "core/sheet/CellText.h"
#include "core/sheet/CsvFile.h"
#include "core/sheet/WorkbookFile.h"
#include "core/sheet/XlsFile.h"
#include "core/sheet/XlsxFile.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/ZipBytes.h"

namespace {

using core::Sheet;

// What the import expects of the users fixture in either format: the date as yyyy-mm-dd, the
// phone number as typed, the empty middle row kept, trailing blank rows and columns gone.
const Sheet ExpectedUsers({
    {"用户名", "出生日期", "电话", "分数", "备注"},
    {"张三", "1990-02-03", "13800138000", "12.5", "第一行"},
    {"", "", "", "", ""},
    {"li4", "2000-12-31", "15900001111", "0.1", ""},
});

// The users fixture written as Excel writes it: numbers, a date cell with a date format, blank
// formatted cells and blanks after the data, a second sheet that is not read.
void WriteUsersXlsx(const std::string& path) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "用户");
    lxw_format* date = workbook_add_format(workbook);
    // A date format with literal text, which the reader still takes as a date, as
    // FormatKindOf(176, …) shows below.
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format* text = workbook_add_format(workbook);
    // "@" is the text number format; here it only marks blank cells.
    format_set_num_format(text, "@");
    const char* header[] = {"用户名", "出生日期", "电话", "分数", "备注"};
    for (lxw_col_t column = 0; column < 5; ++column) {
        worksheet_write_string(sheet, 0, column, header[column], nullptr);
    }
    // Midnight dates, read back as yyyy-mm-dd.
    lxw_datetime birthday1 = {1990, 2, 3, 0, 0, 0};
    lxw_datetime birthday2 = {2000, 12, 31, 0, 0, 0};
    worksheet_write_string(sheet, 1, 0, "张三", nullptr);
    worksheet_write_datetime(sheet, 1, 1, &birthday1, date);
    // An eleven-digit phone number written as a number, read back with no exponent or decimals.
    worksheet_write_number(sheet, 1, 2, 13800138000.0, nullptr);
    worksheet_write_number(sheet, 1, 3, 12.5, nullptr);
    worksheet_write_string(sheet, 1, 4, "第一行", nullptr);
    worksheet_write_string(sheet, 3, 0, "li4", nullptr);
    worksheet_write_datetime(sheet, 3, 1, &birthday2, date);
    worksheet_write_number(sheet, 3, 2, 15900001111.0, nullptr);
    // A double just off 0.1, read back as "0.1".
    worksheet_write_number(sheet, 3, 3, 0.1 + 0.2 - 0.2, nullptr);
    // A formatted blank in column H, past the data, must not widen the sheet beyond E.
    worksheet_write_blank(sheet, 3, 7, text);
    // Only spaces in row 6 and a formatted blank in row 7 both count as blank and are trimmed off,
    // so row 3 is the one empty row kept.
    worksheet_write_string(sheet, 5, 2, "  ", nullptr);
    worksheet_write_blank(sheet, 6, 0, text);
    // Only the first worksheet is read.
    worksheet_write_string(workbook_add_worksheet(workbook, "第二页"), 0, 0, "not read", nullptr);
    // A failed ASSERT here returns from this helper only; the calling test is still marked failed.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

TEST(WorkbookFile, XlsxWrittenAndReadBackIsEqual) {
    testsupport::TempProgramFolder folder;
    // Text that must come back as written: a line break, quotes, a tab, leading zeros, scientific
    // notation, a formula and a date.
    const Sheet sheet({
        {"题号", "题目", "A", "B"},
        {"1", "多行\n文字, \"引号\" 与\t制表", "0012", "1.38E+10"},
        {"", "", "", ""},
        {"2", "=SUM(A1)", "13800138000", "2024-01-02"},
    });
    const std::string path = folder.Folder() + "report.xlsx";
    // The "@" format keeps every cell as text. The sheet name holds ":" and "/", which worksheet
    // names may not contain, and only the cells are compared.
    core::WriteWorkbook(sheet, path, {"@", "报表:一/二", {6, 40}});
    EXPECT_EQ(core::ReadWorkbook(path), sheet);
}

// Reports (no text format): numbers are number cells and stored date-times date cells shown as
// stored, so a spreadsheet sorts and sums them; both read back as the same text.
TEST(WorkbookFile, ReportXlsxHoldsNumbersAndDateTimesAsSuch) {
    testsupport::TempProgramFolder folder;
    // A1 is a valid date-time and B1 a number. C1, a day that does not exist, D1, a date before
    // 1900, and E1, with leading zeros, must stay text.
    const Sheet sheet({{"2024-03-01 10:00:00", "3", "2024-02-30 10:00:00", "1899-12-31 00:00:00", "0012"}});
    const std::string path = folder.Folder() + "report.xlsx";
    core::WriteWorkbook(sheet, path, {"", "报表", {}});
    EXPECT_EQ(core::ReadWorkbook(path), sheet);
    const std::string cells = core::ReadXlsxPart(path, "xl/worksheets/sheet1.xml").value_or("");
    // Cuts one cell's XML from its opening tag to "</c>", or gives empty text when the cell is
    // absent. The closing quote in the search stops "A1" from matching "A10".
    const auto cell = [&](const std::string& reference) {
        const std::size_t start = cells.find("<c r=\"" + reference + "\"");
        return start == std::string::npos ? std::string()
                                          : cells.substr(start, cells.find("</c>", start) - start);
    };
    EXPECT_EQ(cell("A1").find("t=\"s\""), std::string::npos) << cell("A1");
    // 2024-03-01 is serial 45352, which is 45292 for 2024-01-01 plus 31 and 29 days; 10:00 adds
    // 10/24 of a day, 0.41666….
    EXPECT_NE(cell("A1").find("<v>45352.41666"), std::string::npos) << cell("A1");
    EXPECT_EQ(cell("B1").find("t=\"s\""), std::string::npos) << cell("B1");
    for (const char* text : {"C1", "D1", "E1"}) {
        // t="s" marks a shared-string cell, that is text.
        EXPECT_NE(cell(text).find("t=\"s\""), std::string::npos) << text << " stays text";
    }
    EXPECT_NE(
        core::ReadXlsxPart(path, "xl/styles.xml").value_or("").find("formatCode=\"yyyy-mm-dd hh:mm:ss\""),
        std::string::npos);
}

TEST(WorkbookFile, ReadsTheXlsxFixtureAsText) {
    testsupport::TempProgramFolder folder;
    const std::string path = folder.Folder() + "users.xlsx";
    WriteUsersXlsx(path);
    EXPECT_EQ(core::ReadWorkbook(path), ExpectedUsers);
}

TEST(WorkbookFile, ReadsTheXlsFixtureAsText) {
    // QN_SOURCE_DIR comes from the build; the .xls fixture must read exactly as the .xlsx one
    // does.
    EXPECT_EQ(core::ReadWorkbook(QN_SOURCE_DIR "/tests/core/fixtures/users.xls"), ExpectedUsers);
}

TEST(WorkbookFile, CsvWrittenWithByteOrderMarkAndReadBack) {
    testsupport::TempProgramFolder folder;
    // A comma, quotes and a CRLF inside single cells.
    const Sheet sheet({{"标签", "值"}, {"a,b", "say \"hi\"\r\nnext"}, {"", "最后"}});
    // The upper-case extension is still taken as CSV.
    const std::string path = folder.Folder() + "out.CSV";
    core::WriteWorkbook(sheet, path);
    const std::string bytes = folder.ReadFile("out.CSV");
    // The file starts with the UTF-8 byte order mark.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // A cell with a comma, quote or line break is quoted, quotes inside are doubled, and rows end
    // in CRLF.
    EXPECT_NE(bytes.find("\"a,b\",\"say \"\"hi\"\"\r\nnext\"\r\n"), std::string::npos);
    EXPECT_EQ(core::ReadWorkbook(path), sheet);
}

// Every CSV cell the programs write: a text a spreadsheet program would run as a formula gets an
// apostrophe and is shown as text; numbers stay numbers; reading gives back the text as it was.
TEST(WorkbookFile, CsvCellsNeverStartAFormula) {
    // A text whose first character after any apostrophes is =, +, -, @, tab or CR gets one more
    // apostrophe, unless the whole text is a number. Other text, however many apostrophes it
    // starts with, is written as it is. CSV quoting is added on top.
    const std::vector<std::pair<std::string, std::string>> cells = {
        {"=1+2", "'=1+2"},
        {"=HYPERLINK(\"http://example.com\",\"点我\")",
         "\"'=HYPERLINK(\"\"http://example.com\"\",\"\"点我\"\")\""},
        {"+86 138", "'+86 138"},
        {"-", "'-"},
        {"-x", "'-x"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tcmd", "'\tcmd"},
        {"\r=1", "\"'\r=1\""},
        {"'=1", "''=1"},
        {"''-", "'''-"},
        {"-3", "-3"},
        {"+1.5e3", "+1.5e3"},
        {"-.5", "-.5"},
        {"3", "3"},
        {"-1e", "'-1e"},
        {"a=b", "a=b"},
        {"'quoted", "'quoted"},
        {"", ""},
        {"a,b", "\"a,b\""},
    };
    Sheet sheet;
    for (const auto& [text, written] : cells) {
        // CsvCell gives the cell as written, quotes included.
        EXPECT_EQ(core::CsvCell(text), written) << text;
        sheet.AddRow({text, "x"});
    }
    // The whole sheet survives a write and a read unchanged, apostrophes and all.
    EXPECT_EQ(core::ParseCsv(core::CsvText(sheet)), sheet);
}

TEST(WorkbookFile, ReadsCsvInEveryEncodingSpreadsheetProgramsSave) {
    // Trailing empty cells and trailing blank rows are dropped, while the blank row between users
    // is kept as two empty cells.
    const std::string text = "用户名,性别\r\n张三,男\r\n,\r\n李四,女,,\r\n,,\r\n";
    const Sheet expected({{"用户名", "性别"}, {"张三", "男"}, {"", ""}, {"李四", "女"}});
    EXPECT_EQ(core::ParseCsv(text), expected);
    // The same text after a UTF-8 byte order mark.
    EXPECT_EQ(core::ParseCsv("\xEF\xBB\xBF" + text), expected);
    // The same text in GBK.
    EXPECT_EQ(core::ParseCsv(core::Utf8ToGbk(text)), expected);
    // A bare LF also ends a row.
    EXPECT_EQ(core::ParseCsv("a\nb"), Sheet({{"a"}, {"b"}}));
    // After a UTF-8 byte order mark, bytes that are not UTF-8 are an error rather than being read
    // another way.
    EXPECT_THROW(core::ParseCsv("\xEF\xBB\xBF\xB0\xA1"), core::SheetError);
    EXPECT_THROW(core::ParseCsv("\x81\x20"), core::SheetError);
}

// The message of the SheetError that reading throws; "no error" when it reads.
std::string ReadError(const std::string& path) {
    // Only SheetError is caught; any other exception fails the test.
    try {
        core::ReadWorkbook(path);
    } catch (const core::SheetError& error) {
        return error.what();
    }
    return "no error";
}

TEST(WorkbookFile, BadFilesAreClearErrorsInChinese) {
    testsupport::TempProgramFolder folder;
    // An extension alone does not make a workbook: each fake is refused by the reader its
    // extension picks.
    folder.WriteFile("fake.xlsx", "not a zip");
    folder.WriteFile("fake.xls", "not a workbook");
    folder.WriteFile("notes.txt", "a,b");
    // A .txt file is refused for its extension. A 300-character name, longer than file systems
    // allow for one name, gets the same message as a missing file.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"fake.xlsx", "不是有效的 .xlsx 文件"},
        {"fake.xls", "无法读取工作簿"},
        {"notes.txt", "不是工作簿文件"},
        {"missing.csv", "不存在或不是文件"},
        {std::string(300, 'n') + ".csv", "不存在或不是文件"},
    };
    for (const auto& [name, message] : cases) {
        EXPECT_NE(ReadError(folder.Folder() + name).find(message), std::string::npos) << name;
    }
    // A missing folder is a SheetError for both writers, and so is an extension no writer handles.
    EXPECT_THROW(core::WriteWorkbook(Sheet({{"a"}}), folder.Folder() + "no/such/dir/out.xlsx"),
                 core::SheetError);
    EXPECT_THROW(core::WriteWorkbook(Sheet({{"a"}}), folder.Folder() + "no/such/dir/out.csv"),
                 core::SheetError);
    EXPECT_THROW(core::WriteWorkbook(Sheet({{"a"}}), folder.Folder() + "out.pdf"), core::SheetError);
}

using testsupport::SheetXml;
using testsupport::WorkbookEntries;
using testsupport::ZipEntry;

std::string InlineCell(const std::string& reference, const std::string& text) {
    // An inline-string cell holds its text in the cell itself, with no shared-strings part.
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// Takes the entries by value and changes only the worksheet part: whether it is deflated, and the
// claimedSize recorded for it.
std::vector<ZipEntry> WithSheetEntry(std::vector<ZipEntry> entries, bool deflate,
                                     std::optional<std::uint64_t> claim) {
    for (ZipEntry& entry : entries) {
        if (entry.name == "xl/worksheets/sheet1.xml") {
            entry.deflate = deflate;
            entry.claimedSize = claim;
        }
    }
    return entries;
}

std::string Repeated(const std::string& text, std::size_t times) {
    std::string out;
    // One allocation for the whole result.
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Files an attacker mails: each is refused with a message that says what limit it passed, in
// bounded memory (the reader never allocates what a file claims).
TEST(WorkbookFile, HostileWorkbooksAreRefusedWithTheLimitTheyPass) {
    testsupport::TempProgramFolder folder;
    const std::string oneCell = SheetXml("<row r=\"1\">" + InlineCell("A1", "x") + "</row>");
    // 2000001 empty strings, one past the limit.
    const std::string emptyStrings = "<sst>" + Repeated("<si/>", 2000001) + "</sst>";
    // A file name, the zip entries, and a piece of the message expected for them.
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        const char* message;
    };
    // The bomb repeats the four-byte "<x/>" 16 Mi times, giving 64 MiB that deflates past 100:1. A
    // stored part claiming 4 GiB while holding one row is corrupt. XFD1048576 is the last cell a
    // sheet can address, and its message adds that the user import needs 14 columns. XFD, column
    // 16384, is refused in row 1 by name. ALL is column 1000 (1×676 + 12×26 + 12), so 3000 rows by
    // 1000 columns make 3000000 cells.
    const std::vector<Case> cases = {
        {"bomb", WorkbookEntries(SheetXml(Repeated("<x/>", 16u << 20))), "压缩比超过 100:1"},
        {"claims 4 GB", WithSheetEntry(WorkbookEntries(oneCell), false, std::uint64_t{4} << 30), "已损坏"},
        {"far corner",
         WorkbookEntries(SheetXml("<row r=\"1\">" + InlineCell("A1", "a") + "</row><row r=\"1048576\">" +
                                  InlineCell("XFD1048576", "z") + "</row>")),
         "最多读取 1024 列（用户导入表格需要 14 列）"},
        {"wide first row",
         WorkbookEntries(SheetXml("<row r=\"1\">" + InlineCell("XFD1", "z") + "</row><row r=\"2000\">" +
                                  InlineCell("A2000", "a") + "</row>")),
         "第 1 行、第 16384 列（XFD1）超出可读取的范围"},
        {"too many cells",
         WorkbookEntries(SheetXml("<row r=\"1\">" + InlineCell("A1", "a") + "</row><row r=\"3000\">" +
                                  InlineCell("ALL3000", "z") + "</row>")),
         "3000 行 × 1000 列，超过可读取的 2000000 个单元格"},
        {"negative row", WorkbookEntries(SheetXml("<row r=\"1\"/>\n<row r=\"-5\"><c><v>1</v></c></row>")),
         "无效的行号“-5”（xl/worksheets/sheet1.xml 第 2 行）"},
        {"bad reference", WorkbookEntries(SheetXml("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>")),
         "无效的单元格引用“A0”"},
        {"reference of another row", WorkbookEntries(SheetXml("<row r=\"2\"><c r=\"A1\"><v>1</v></c></row>")),
         "无效的单元格引用“A1”"},
        {"empty shared strings",
         WorkbookEntries(oneCell, {{"xl/sharedStrings.xml", emptyStrings, false, std::nullopt}}),
         "共享字符串超过 2000000 个"},
        {"long text",
         WithSheetEntry(WorkbookEntries(SheetXml(InlineCell("A1", std::string(2u << 20, 'x')))), false,
                        std::nullopt),
         "超过 1 MB 的字符串"},
        {"long tag",
         WithSheetEntry(WorkbookEntries(SheetXml("<row r=\"1\" x=\"" + std::string(5u << 20, 'x') + "\"/>")),
                        false, std::nullopt),
         "超过 4 MB 的单个元素"},
    };
    // The long text (2 MiB against 1 MB) and the long tag (5 MiB against 4 MB) are stored, not
    // deflated: one letter repeated would deflate far past 100:1 and trip the bomb limit first.
    for (const Case& test : cases) {
        const std::string name = std::string(test.name) + ".xlsx";
        folder.WriteFile(name, testsupport::ZipBytes(test.entries));
        // On a miss the actual message is printed after the case name.
        EXPECT_NE(ReadError(folder.Folder() + name).find(test.message), std::string::npos)
            << test.name << ": " << ReadError(folder.Folder() + name);
    }
}

// A part that claims a terabyte is read for what it holds, never allocated at its claim.
TEST(WorkbookFile, ClaimedSizesAreNeverAllocated) {
    testsupport::TempProgramFolder folder;
    const std::string oneCell = SheetXml("<row r=\"1\">" + InlineCell("A1", "x") + "</row>");
    // A deflated one-cell part whose header claims 1 TiB.
    folder.WriteFile("claim.xlsx", testsupport::ZipBytes(WithSheetEntry(WorkbookEntries(oneCell), true,
                                                                        std::uint64_t{1} << 40)));
    // The cell is read as usual.
    EXPECT_EQ(core::ReadWorkbook(folder.Folder() + "claim.xlsx"), Sheet({Sheet::Row{"x"}}));
}

// Files found by fuzzing on which the .xls library has memory faults while it opens them (a stack
// buffer overrun in its text conversion, wild reads). The library runs in the sandboxed reader:
// the program gets a refusal and keeps running.
TEST(WorkbookFile, AnXlsThatCrashesTheLibraryIsARefusal) {
    const std::string folder = QN_SOURCE_DIR "/tests/core/fixtures/xls-faults/";
    std::size_t files = 0;
    // Every file in the folder must be refused with the unreadable-workbook message.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_NE(ReadError(entry.path().string()).find("无法读取工作簿"), std::string::npos) << entry.path();
        ++files;
    }
    // At least two files, so an empty folder cannot pass.
    EXPECT_GE(files, 2u) << "the reproducers are missing";
    // A good .xls still reads afterwards, so the reader keeps working after these files.
    EXPECT_EQ(core::ReadWorkbook(QN_SOURCE_DIR "/tests/core/fixtures/users.xls"), ExpectedUsers);
}

// How the probe (tests/core/probe) ended on this input: 0 for an exit, else the signal.
int ProbeSignal(const std::string& input) {
    // The input becomes the probe's standard input; dup2 clears close-on-exec on the new
    // descriptor, so only that copy reaches the child.
    const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    // Output goes to /dev/null, so nothing the probe prints reaches the test.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char probe[] = QN_XLS_SANDBOX_PROBE;
    char* const arguments[] = {probe, nullptr};
    // The probe runs with an empty environment.
    char* const environment[] = {nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, probe, &actions, nullptr, arguments, environment);
    posix_spawn_file_actions_destroy(&actions);
    close(in);
    int status = 0;
    // -1 when the spawn or the wait fails.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // The signal number when the probe was killed, else 0 for any exit, whatever its code.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The reader's sandbox: a reader that reaches for another file, a socket, a written file or a new
// process is killed by the filter (SIGSYS) and the workbook refused; left alone, it answers.
TEST(XlsSandbox, AReaderThatReachesOutIsKilledAndTheFileRefused) {
    testsupport::TempProgramFolder folder;
    // Each file's bytes are the command word itself, which ProbeSignal feeds the probe on standard
    // input.
    for (const std::string command : {"sheet", "open", "socket", "write", "spawn"}) {
        const std::string input = folder.Folder() + command + ".xls";
        folder.WriteFile(command + ".xls", command);
        if (command == "sheet") {
            // The "sheet" probe gives one cell "ok" and exits without a signal.
            EXPECT_EQ(core::ReadXls(input, QN_XLS_SANDBOX_PROBE), Sheet({{"ok"}}));
            EXPECT_EQ(ProbeSignal(input), 0);
        } else {
            EXPECT_THROW(core::ReadXls(input, QN_XLS_SANDBOX_PROBE), core::SheetError) << command;
            // Every other command ends in SIGSYS, and ReadXls refuses the file.
            EXPECT_EQ(ProbeSignal(input), SIGSYS) << command;
        }
    }
}

// SheetJS (0.18) lays a small workbook out where the .xls library does not look for it (the root
// storage named "R", another stream first in the mini stream): the reader repairs the layout and
// the sheet is read (the fixture was written by the npm package xlsx 0.18.5 with
// XLSX.writeFile(book, "sheetjs.xls", {bookType: "biff8"})). A file the library cannot read says
// what to do instead.
TEST(WorkbookFile, ReadsTheXlsThatSheetJsWrites) {
    const Sheet expected({
        {"用户名", "密码", "姓名", "性别", "编号", "单位", "地址", "电话", "出生日期", "昵称", "EMail", "QQ",
         "MSN", "个人说明"},
        {"zhang3", "pw1", "张三", "男", "1", "u", "a", "p", "1990-01-02", "n", "e@x", "1", "m", "note"},
    });
    // The 14 columns of the user import header and one user.
    EXPECT_EQ(core::ReadWorkbook(QN_SOURCE_DIR "/tests/core/fixtures/sheetjs.xls"), expected);
    testsupport::TempProgramFolder folder;
    folder.WriteFile("fake.xls", "not a workbook");
    // An unreadable .xls is refused with advice to save it again as .xlsx.
    EXPECT_NE(ReadError(folder.Folder() + "fake.xls").find("请用 Excel 或 LibreOffice 另存为 .xlsx"),
              std::string::npos);
}

TEST(WorkbookFile, FindsTheMainPartThroughThePackageRelationships) {
    testsupport::TempProgramFolder folder;
    const std::string relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The package relationships give an absolute target, /book/main.xml. The workbook's own
    // relationships sit beside it in book/_rels, and their target pages/one.xml is resolved from
    // book/.
    const std::vector<ZipEntry> entries = {
        {"_rels/.rels", "<Relationships><Relationship Id=\"a\" Type=\"" + relationships +
                            "/officeDocument\" Target=\"/book/main.xml\"/></Relationships>"},
        {"book/_rels/main.xml.rels", "<Relationships><Relationship Id=\"s\" Type=\"" + relationships +
                                         "/worksheet\" Target=\"pages/one.xml\"/></Relationships>"},
        {"book/main.xml", "<workbook xmlns:r=\"" + relationships +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"s\"/></sheets></workbook>"},
        {"book/pages/one.xml", SheetXml("<row r=\"1\">" + InlineCell("B1", "用户") + "</row>")},
    };
    folder.WriteFile("moved.xlsx", testsupport::ZipBytes(entries));
    // The one cell is B1, so the row starts with an empty A.
    EXPECT_EQ(core::ReadWorkbook(folder.Folder() + "moved.xlsx"), Sheet({Sheet::Row{"", "用户"}}));
}

TEST(WorkbookFile, CsvKeepsOnlyCellsWithTextAndRefusesPastTheColumnLimit) {
    // One row of 1000001 cells, all empty but "a", then 200 rows of two cells.
    std::string wide = "a" + std::string(1000000, ',') + "\n";
    for (int i = 0; i < 200; ++i) {
        wide += "b,c\n";
    }
    const Sheet sheet = core::ParseCsv(wide);
    EXPECT_EQ(sheet.RowCount(), 201u);
    // Empty cells do not count: the widest text is the two cells "b,c", so the row of a million
    // commas passes the 1024 limit.
    EXPECT_EQ(sheet.ColumnCount(), 2u);

    std::string tooWide;
    for (int i = 0; i < 1025; ++i) {
        // 1025 cells holding "x", then an empty one after the last comma.
        tooWide += "x,";
    }
    try {
        core::ParseCsv(tooWide);
        FAIL() << "a row of 1025 cells was read";
    } catch (const core::SheetError& error) {
        // Column 1025 is AMK (1×676 + 13×26 + 11).
        EXPECT_NE(std::string(error.what())
                      .find("第 1 行、第 1025 列（AMK1）超出可读取的范围：工作表最多读取 1024 列"),
                  std::string::npos)
            << error.what();
    }
}

TEST(WorkbookFile, ReportsWriteNumbersAsNumberCellsAndTheImportSheetKeepsThemText) {
    testsupport::TempProgramFolder folder;
    // A number cell must read back as the same text. "007" would come back as 7, "1.50" as 1.5 and
    // "1e5" as 100000, so these stay text, and so does the twelve-digit F1.
    const Sheet sheet({{"12", "007", "1.50", "-3.5", "13800138000", "123456789012", "1e5", "文字"}});
    const std::string path = folder.Folder() + "numbers.xlsx";
    core::WriteWorkbook(sheet, path, {"", "报表", {}});
    EXPECT_EQ(core::ReadWorkbook(path), sheet);
    const std::string numbers = core::ReadXlsxPart(path, "xl/worksheets/sheet1.xml").value_or("");
    for (const char* cell :
         {"<c r=\"A1\"><v>12</v>", "<c r=\"D1\"><v>-3.5</v>", "<c r=\"E1\"><v>13800138000</v>"}) {
        EXPECT_NE(numbers.find(cell), std::string::npos) << cell << " in " << numbers;
    }
    for (const char* cell : {"B1", "C1", "F1", "G1", "H1"}) {
        EXPECT_NE(numbers.find("<c r=\"" + std::string(cell) + "\" t=\"s\">"), std::string::npos) << cell;
    }
    // The sheet name given reaches workbook.xml.
    EXPECT_NE(core::ReadXlsxPart(path, "xl/workbook.xml").value_or("").find("name=\"报表\""),
              std::string::npos);

    // With "@", every cell is written as text and no number cell remains.
    core::WriteWorkbook(sheet, path, {"@", "Sheet1", {}});
    const std::string texts = core::ReadXlsxPart(path, "xl/worksheets/sheet1.xml").value_or("");
    EXPECT_EQ(texts.find("<v>12</v>"), std::string::npos) << texts;
    EXPECT_EQ(core::ReadWorkbook(path), sheet);
}

TEST(CellText, NumbersAndDatesAsUsersSeeThem) {
    // Whole numbers print without exponent, even 1.5e20.
    EXPECT_EQ(core::PlainNumberText(13800138000.0), "13800138000");
    EXPECT_EQ(core::PlainNumberText(1.5e20), "150000000000000000000");
    // Rounding hides the binary error of 0.1 + 0.2, and negative zero prints as 0.
    EXPECT_EQ(core::PlainNumberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(core::PlainNumberText(-0.0), "0");
    EXPECT_EQ(core::PlainNumberText(0.000125), "0.000125");
    using Kind = core::CellFormatKind;
    EXPECT_EQ(core::SerialDateText(1, false, Kind::Date), "1900-01-01");
    // Serial 60 is skipped: the 1900 date system gives it to 29 February 1900, a day that did not
    // exist, so 59 and 61 are the days on either side.
    EXPECT_EQ(core::SerialDateText(59, false, Kind::Date), "1900-02-28");
    EXPECT_EQ(core::SerialDateText(61, false, Kind::Date), "1900-03-01");
    EXPECT_EQ(core::SerialDateText(45292.5, false, Kind::DateTime), "2024-01-01 12:00:00");
    // The true flag selects the 1904 date system, whose serial 0 is its first day.
    EXPECT_EQ(core::SerialDateText(0, true, Kind::Date), "1904-01-01");
    // Three quarters of a day is 18:00.
    EXPECT_EQ(core::SerialDateText(0.75, false, Kind::Time), "18:00:00");
    // 14 is a built-in date format and 49 is not. The custom formats 176 to 179 are judged by
    // their codes: literal text and a colour in brackets do not make a date, [h] makes a time, and
    // date and time parts together make a date-time.
    EXPECT_EQ(core::FormatKindOf(14, ""), Kind::Date);
    EXPECT_EQ(core::FormatKindOf(49, ""), Kind::Number);
    EXPECT_EQ(core::FormatKindOf(176, "yyyy\"年\"m\"月\"d\"日\""), Kind::Date);
    EXPECT_EQ(core::FormatKindOf(177, "[Red]0.00\"days\""), Kind::Number);
    EXPECT_EQ(core::FormatKindOf(178, "[h]:mm"), Kind::Time);
    EXPECT_EQ(core::FormatKindOf(179, "yyyy-mm-dd hh:mm"), Kind::DateTime);
}

}  // namespace

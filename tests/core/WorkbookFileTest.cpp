// Tests of the workbook files: .xlsx both ways, .xls and CSV read, every cell as text.

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <string>

#include "core/Gbk.h"
#include "core/sheet/CellText.h"
#include "core/sheet/CsvFile.h"
#include "core/sheet/WorkbookFile.h"
#include "tests/support/TempProgramFolder.h"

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
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    const char* header[] = {"用户名", "出生日期", "电话", "分数", "备注"};
    for (lxw_col_t column = 0; column < 5; ++column) {
        worksheet_write_string(sheet, 0, column, header[column], nullptr);
    }
    lxw_datetime birthday1 = {1990, 2, 3, 0, 0, 0};
    lxw_datetime birthday2 = {2000, 12, 31, 0, 0, 0};
    worksheet_write_string(sheet, 1, 0, "张三", nullptr);
    worksheet_write_datetime(sheet, 1, 1, &birthday1, date);
    worksheet_write_number(sheet, 1, 2, 13800138000.0, nullptr);
    worksheet_write_number(sheet, 1, 3, 12.5, nullptr);
    worksheet_write_string(sheet, 1, 4, "第一行", nullptr);
    worksheet_write_string(sheet, 3, 0, "li4", nullptr);
    worksheet_write_datetime(sheet, 3, 1, &birthday2, date);
    worksheet_write_number(sheet, 3, 2, 15900001111.0, nullptr);
    worksheet_write_number(sheet, 3, 3, 0.1 + 0.2 - 0.2, nullptr);
    worksheet_write_blank(sheet, 3, 7, text);
    worksheet_write_string(sheet, 5, 2, "  ", nullptr);
    worksheet_write_blank(sheet, 6, 0, text);
    worksheet_write_string(workbook_add_worksheet(workbook, "第二页"), 0, 0, "not read", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

TEST(WorkbookFile, XlsxWrittenAndReadBackIsEqual) {
    testsupport::TempProgramFolder folder;
    const Sheet sheet({
        {"题号", "题目", "A", "B"},
        {"1", "多行\n文字, \"引号\" 与\t制表", "0012", "1.38E+10"},
        {"", "", "", ""},
        {"2", "=SUM(A1)", "13800138000", "2024-01-02"},
    });
    const std::string path = folder.Folder() + "report.xlsx";
    core::WriteWorkbook(sheet, path, {"@", "报表:一/二", {6, 40}});
    EXPECT_EQ(core::ReadWorkbook(path), sheet);
}

TEST(WorkbookFile, ReadsTheXlsxFixtureAsText) {
    testsupport::TempProgramFolder folder;
    const std::string path = folder.Folder() + "users.xlsx";
    WriteUsersXlsx(path);
    EXPECT_EQ(core::ReadWorkbook(path), ExpectedUsers);
}

TEST(WorkbookFile, ReadsTheXlsFixtureAsText) {
    EXPECT_EQ(core::ReadWorkbook(QN_SOURCE_DIR "/tests/core/fixtures/users.xls"), ExpectedUsers);
}

TEST(WorkbookFile, CsvWrittenWithByteOrderMarkAndReadBack) {
    testsupport::TempProgramFolder folder;
    const Sheet sheet({{"标签", "值"}, {"a,b", "say \"hi\"\r\nnext"}, {"", "最后"}});
    const std::string path = folder.Folder() + "out.CSV";
    core::WriteWorkbook(sheet, path);
    const std::string bytes = folder.ReadFile("out.CSV");
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("\"a,b\",\"say \"\"hi\"\"\r\nnext\"\r\n"), std::string::npos);
    EXPECT_EQ(core::ReadWorkbook(path), sheet);
}

TEST(WorkbookFile, ReadsCsvInEveryEncodingSpreadsheetProgramsSave) {
    const std::string text = "用户名,性别\r\n张三,男\r\n,\r\n李四,女,,\r\n,,\r\n";
    const Sheet expected({{"用户名", "性别"}, {"张三", "男"}, {"", ""}, {"李四", "女"}});
    EXPECT_EQ(core::ParseCsv(text), expected);
    EXPECT_EQ(core::ParseCsv("\xEF\xBB\xBF" + text), expected);
    EXPECT_EQ(core::ParseCsv(core::Utf8ToGbk(text)), expected);
    EXPECT_EQ(core::ParseCsv("a\nb"), Sheet({{"a"}, {"b"}}));
    EXPECT_THROW(core::ParseCsv("\xEF\xBB\xBF\xB0\xA1"), core::SheetError);
    EXPECT_THROW(core::ParseCsv("\x81\x20"), core::SheetError);
}

TEST(WorkbookFile, BadFilesAreClearErrors) {
    testsupport::TempProgramFolder folder;
    folder.WriteFile("fake.xlsx", "not a zip");
    folder.WriteFile("fake.xls", "not a workbook");
    folder.WriteFile("notes.txt", "a,b");
    for (const char* name : {"fake.xlsx", "fake.xls", "notes.txt", "missing.csv"}) {
        EXPECT_THROW(core::ReadWorkbook(folder.Folder() + name), core::SheetError) << name;
    }
    EXPECT_THROW(core::WriteWorkbook(Sheet({{"a"}}), folder.Folder() + "no/such/dir/out.xlsx"),
                 core::SheetError);
    EXPECT_THROW(core::WriteWorkbook(Sheet({{"a"}}), folder.Folder() + "no/such/dir/out.csv"),
                 core::SheetError);
    EXPECT_THROW(core::WriteWorkbook(Sheet({{"a"}}), folder.Folder() + "out.pdf"), core::SheetError);
}

TEST(CellText, NumbersAndDatesAsUsersSeeThem) {
    EXPECT_EQ(core::PlainNumberText(13800138000.0), "13800138000");
    EXPECT_EQ(core::PlainNumberText(1.5e20), "150000000000000000000");
    EXPECT_EQ(core::PlainNumberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(core::PlainNumberText(-0.0), "0");
    EXPECT_EQ(core::PlainNumberText(0.000125), "0.000125");
    using Kind = core::CellFormatKind;
    EXPECT_EQ(core::SerialDateText(1, false, Kind::Date), "1900-01-01");
    EXPECT_EQ(core::SerialDateText(59, false, Kind::Date), "1900-02-28");
    EXPECT_EQ(core::SerialDateText(61, false, Kind::Date), "1900-03-01");
    EXPECT_EQ(core::SerialDateText(45292.5, false, Kind::DateTime), "2024-01-01 12:00:00");
    EXPECT_EQ(core::SerialDateText(0, true, Kind::Date), "1904-01-01");
    EXPECT_EQ(core::SerialDateText(0.75, false, Kind::Time), "18:00:00");
    EXPECT_EQ(core::FormatKindOf(14, ""), Kind::Date);
    EXPECT_EQ(core::FormatKindOf(49, ""), Kind::Number);
    EXPECT_EQ(core::FormatKindOf(176, "yyyy\"年\"m\"月\"d\"日\""), Kind::Date);
    EXPECT_EQ(core::FormatKindOf(177, "[Red]0.00\"days\""), Kind::Number);
    EXPECT_EQ(core::FormatKindOf(178, "[h]:mm"), Kind::Time);
    EXPECT_EQ(core::FormatKindOf(179, "yyyy-mm-dd hh:mm"), Kind::DateTime);
}

}  // namespace

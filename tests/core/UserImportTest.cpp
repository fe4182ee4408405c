/*
 * Tests the admin user import in two stages. TUserImportValidator checks a sheet against the User
 * table of a per-test database; row 0 of the sheet is the header and each later row is one user.
 * It returns fault lines plus the faulty cells. TUserImporter writes a sheet's users, and when one
 * insert fails, none of the sheet's users remain. Cells are TCellPosition values of column then
 * row, both counted from zero, and lines name them in spreadsheet notation, so {3, 4} is reported
 * as D5. ParseImportDate is tested on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/PasswordHash.h"
#include "core/admin/ImportDate.h"
#include "core/admin/UserImportValidator.h"
#include "core/admin/UserImporter.h"
#include "tests/support/TestDatabase.h"

using core::admin::TCellPosition;
using core::admin::TImportSheet;

namespace {

// The exact header row the validator expects, copied from UserImportHeaders so the tests follow
// any change to it.
std::vector<std::string> Header() {
    return {core::admin::UserImportHeaders.begin(), core::admin::UserImportHeaders.end()};
}

// A user row: name, password, sex and birth date; the other columns filled with plain text.
std::vector<std::string> UserRow(const std::string& name, const std::string& sex = "男",
                                 const std::string& birthday = "", const std::string& password = "secret") {
    return {name,  password, "姓名", sex,     "E1", "单位", "地址",
            "123", birthday, "昵称", "a@b.c", "QQ", "MSN",  "说明"};
}

class UserImportTest : public ::testing::Test {
protected:
    // A new validator for each call, on the test connection and log, so nothing a validator keeps
    // can carry from one call to the next.
    core::admin::TImportValidation Validate(const TImportSheet& sheet) {
        core::admin::TUserImportValidator validator(db.Db().Connection(), db.Log());
        return validator.Validate(sheet);
    }
    // Runs a query that yields one integer, such as a row count.
    std::int64_t Count(const std::string& sql) { return db.Db().Connection().GetTableInt(sql); }
    // Puts an account straight into User, bypassing the import, so the existence check has a name
    // to find.
    void Register(const std::string& name) {
        db.Db().Connection().Execute(
            "INSERT INTO User (Username, Password, CreateDate, Permission) VALUES (?, 'x', '2020-01-01 "
            "00:00:00', 0)",
            {name});
    }

    // gtest builds the fixture anew for each test, so every test starts from its own database.
    testsupport::TestDatabase db;
};

// Whether the cell is among the faulty ones, wherever it stands in the list.
bool HasCell(const core::admin::TImportValidation& result, TCellPosition cell) {
    return std::find(result.faultyCells.begin(), result.faultyCells.end(), cell) != result.faultyCells.end();
}

}  // namespace

TEST(ImportDate, AcceptsTheTwoShortFormsOfRealDatesOnly) {
    // Accepted: yyyy-mm-dd or yyyy/m/d with one- or two-digit month and day, returned zero-padded
    // with dashes; a time part only at midnight.
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"1990-02-03", "1990-02-03"},
        {"1990/2/3", "1990-02-03"},
        {"1990/02/03", "1990-02-03"},
        {"1990-2-3", "1990-02-03"},
        {"2000-02-29", "2000-02-29"},
        {"1999/12/31", "1999-12-31"},
        // date-time cells at midnight, as workbooks give them
        {"1990-02-03 00:00:00", "1990-02-03"},
        {"1990/2/3 0:00", "1990-02-03"}};
    for (const auto& [text, date] : accepted) {
        // value_or("none") turns a refusal into a visible mismatch, and the streamed text names
        // the input that failed.
        EXPECT_EQ(core::admin::ParseImportDate(text).value_or("none"), date) << text;
    }
    // Refused: days that do not exist (1900 is no leap year, unlike 2000), month 0 or 13, day 0,
    // mixed or other separators, a two-digit year, a three-digit month, trailing junk, empty text,
    // and any time but exact midnight, even one second past it.
    for (const char* text :
         {"1990-02-30", "1900-02-29", "1990-13-01", "1990-00-10", "1990-01-00", "1990-2/3", "90-02-03",
          "1990.02.03", "19900203", "1990-02-03 12:00:00", "1990-02-03 00:00:01", "1990-02-30 00:00:00",
          "1990-002-03", "", "2月3日", "1990-02-3x"}) {
        EXPECT_FALSE(core::admin::ParseImportDate(text).has_value()) << text;
    }
}

TEST_F(UserImportTest, RefusesSheetsWithoutTheLayout) {
    TImportSheet thirteenColumns = {Header(), UserRow("u1")};
    for (auto& row : thirteenColumns) {
        // Cutting every row to 13 cells leaves the sheet one column short of the 14 the layout
        // needs.
        row.resize(13);
    }
    // A short sheet, a header with no users and an empty sheet each give the layout line alone and
    // mark no cell.
    for (const TImportSheet& sheet : {thirteenColumns, TImportSheet{Header()}, TImportSheet{}}) {
        const auto result = Validate(sheet);
        ASSERT_EQ(result.lines, std::vector<std::string>{core::admin::LayoutFault});
        EXPECT_TRUE(result.faultyCells.empty());
    }
}

TEST_F(UserImportTest, ComparesHeadersWithoutLatinCaseAndMarksOnlyTheWrongCell) {
    auto header = Header();
    // Latin case and spaces around a header are ignored, and a column past the fourteenth is
    // allowed.
    header[10] = " email ";
    header.push_back("extra column");
    EXPECT_TRUE(Validate({header, UserRow("u1")}).Passed());

    // A hyphen is not ignored: the header is refused and only K1, {10, 0}, is marked.
    header[10] = "E-Mail";
    const auto result = Validate({header, UserRow("")});
    // The header fault stops the checks: the empty name is not reported.
    EXPECT_EQ(result.lines, std::vector<std::string>{core::admin::HeaderFault});
    EXPECT_EQ(result.faultyCells, (std::vector<TCellPosition>{{10, 0}}));
}

// The name faults first, then each row's other faults: a repeated name hides none of them.
TEST_F(UserImportTest, ReportsEmptyAndRepeatedNamesBesideTheOtherFaults) {
    // u3 exists already, so row 5 draws the existence line beside its sex fault.
    Register("u3");
    const auto result = Validate({Header(), UserRow(""), UserRow(" "), UserRow("User1"), UserRow("u3", "?"),
                                  UserRow("user1", "男", "1990-02-30"), UserRow("USER1", "女", "", "abc")});
    const std::vector<std::string> expected = {
        "A2:用户名不能为空",
        "A3:用户名不能为空",
        "[A2][A3]:存在重复用户名【】",
        "[A4][A6][A7]:存在重复用户名【User1】",
        "A5:用户已存在",
        "D5:性别有误",
        "I6:出生日期有误",
        "B7:密码至少需要 6 个字符",
    };
    // Empty names come first, and a lone space counts as empty. The groups of repeated names
    // follow: the two empty names form one group too, and User1, user1 and USER1 form another,
    // compared without Latin case and shown in the spelling of their first row. Each row's own
    // faults come last, in row order.
    EXPECT_EQ(result.lines, expected);
    // Name faults and the other faults of the same rows all mark their cells.
    EXPECT_TRUE(HasCell(result, {0, 1}) && HasCell(result, {0, 2}) && HasCell(result, {0, 6}));
    EXPECT_TRUE(HasCell(result, {3, 4}) && HasCell(result, {8, 5}) && HasCell(result, {1, 6}));
}

// Thousands of copies of one name give one line, not one per pair; past the line limit the
// faults are counted.
TEST_F(UserImportTest, ARepeatedNameIsOneLineAndLongListsAreCut) {
    TImportSheet sheet = {Header()};
    for (int i = 0; i < 20000; ++i) {
        sheet.push_back(UserRow("same"));
    }
    auto result = Validate(sheet);
    ASSERT_EQ(result.lines.size(), 1u);
    // The first ten cells are listed, then the total.
    EXPECT_EQ(result.lines[0],
              "[A2][A3][A4][A5][A6][A7][A8][A9][A10][A11]……共 20000 处:存在重复用户名【same】");
    // Every copy is still marked, though only one line is written.
    EXPECT_EQ(result.faultyCells.size(), 20000u);

    // resize(1) keeps only the header row.
    sheet.resize(1);
    for (int i = 0; i < 1000; ++i) {
        sheet.push_back(UserRow(""));
    }
    result = Validate(sheet);
    // 1000 empty-name lines plus the repeated-name line those empty names form make 1001 faults;
    // 501 are counted in the last line, so 500 are listed.
    ASSERT_EQ(result.lines.size(), core::admin::MaxFaultLines + 1);
    // The empty names start at A2, so the 500th listed line, index 499, is A501.
    EXPECT_EQ(result.lines[499], "A501:用户名不能为空");
    EXPECT_EQ(result.lines.back(), "……另有 501 处错误未列出");
}

// Every imported account can log in: the rules of registration, one line per faulty cell.
TEST_F(UserImportTest, AppliesTheRegistrationRulesToNamesAndPasswords) {
    // Twenty Chinese characters, sixty bytes in UTF-8: the limit counts characters, so this name
    // passes and one more character fails.
    const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
    // The tab and DEL names hold control characters. The byte escape is closed and "ab" written as
    // its own literal because a \x escape would also consume the hex digits a and b.
    const auto names =
        Validate({Header(), UserRow(twenty), UserRow(twenty + "x"), UserRow("a\tb"), UserRow("ab\x7f"),
                  UserRow("\xE3\x80\x80"
                          "ab")});
    EXPECT_EQ(names.lines, (std::vector<std::string>{"A3:用户名不能超过 20 个字符",
                                                     "A4:用户名不能含有控制字符，首尾也不能有空格",
                                                     "A5:用户名不能含有控制字符，首尾也不能有空格",
                                                     "A6:用户名不能含有控制字符，首尾也不能有空格"}));
    EXPECT_EQ(names.faultyCells, (std::vector<TCellPosition>{{0, 2}, {0, 3}, {0, 4}, {0, 5}}));

    const auto passwords =
        Validate({Header(), UserRow("u1", "男", "", ""), UserRow("u2", "男", "", " 12345 "),
                  UserRow("u3", "男", "", "六个字的密码"), UserRow("u4", "男", "", "123456")});
    // " 12345 " is trimmed to five characters and refused; six Chinese characters pass, so the
    // minimum counts characters, not bytes.
    EXPECT_EQ(passwords.lines, (std::vector<std::string>{"B2:密码不能为空", "B3:密码至少需要 6 个字符"}));
    EXPECT_EQ(passwords.faultyCells, (std::vector<TCellPosition>{{1, 1}, {1, 2}}));
}

TEST_F(UserImportTest, EveryColumnKeepsTheLengthItsTableDeclares) {
    // A password of 129 characters against the 128 limit; the three columns set below also pass
    // their limits by one.
    auto tooLong = UserRow("u1", "男", "", std::string(129, 'p'));
    tooLong[core::admin::ColName] = "一二三四五六七八九十一";
    tooLong[core::admin::ColAddress] = std::string(51, 'a');
    tooLong[core::admin::ColEMail] = std::string(31, 'e');
    auto atTheLimit = UserRow("u2", "男", "", std::string(128, 'p'));
    // Twelve characters with the spaces, ten once trimmed, so it passes.
    atTheLimit[core::admin::ColName] = " 一二三四五六七八九十 ";  // stored trimmed
    atTheLimit[core::admin::ColAddress] = std::string(50, 'a');
    // The note column draws no line even at 5000 characters.
    atTheLimit[core::admin::ColNote] = std::string(5000, 'n');
    const auto result = Validate({Header(), tooLong, atTheLimit});
    // Only the row over the limits is reported, one line per column in column order.
    EXPECT_EQ(result.lines,
              (std::vector<std::string>{"B2:密码不能超过 128 个字符", "C2:姓名不能超过 10 个字符",
                                        "G2:地址不能超过 50 个字符", "K2:电子邮件不能超过 30 个字符"}));
}

// "ab\0cd" would be stored as "ab": a NUL in any cell of a user is refused with the cell.
TEST_F(UserImportTest, RefusesNulInAnyCell) {
    auto withNote = UserRow("note");
    // The length argument keeps the embedded NUL and the text after it, where a plain literal
    // would end.
    withNote[core::admin::ColNote] = std::string("说明\0后面", 10);
    // "ab" on row 3 is not reported as a repeat of the NUL name, so that name is not compared cut
    // short at the NUL.
    const auto result = Validate({Header(), UserRow(std::string("ab\0cd", 5)), UserRow("ab"), withNote});
    // The NUL in note column N is found as well as the one in the name.
    EXPECT_EQ(result.lines,
              (std::vector<std::string>{"A2:不能含有空字符（NUL）", "N4:不能含有空字符（NUL）"}));
    EXPECT_EQ(result.faultyCells, (std::vector<TCellPosition>{{0, 1}, {13, 3}}));
}

TEST_F(UserImportTest, ReportsExistingUsersSexAndBirthDatePerRow) {
    Register("Zhang");
    Register("李四");
    // zHANG matches the registered Zhang without Latin case. An empty sex is a fault, while an
    // empty birth date is not.
    const auto result =
        Validate({Header(), UserRow("zHANG", "女", "1990/2/3"), UserRow("wang", "", "1990-02-30"),
                  UserRow("李四", "男"), UserRow("ok", "女", "")});
    const std::vector<std::string> expected = {"A2:用户已存在", "D3:性别有误", "I3:出生日期有误",
                                               "A4:用户已存在"};
    EXPECT_EQ(result.lines, expected);
    EXPECT_EQ(result.faultyCells, (std::vector<TCellPosition>{{0, 1}, {3, 2}, {8, 2}, {0, 3}}));
    // Message joins the lines with newlines.
    EXPECT_EQ(result.Message(), "A2:用户已存在\nD3:性别有误\nI3:出生日期有误\nA4:用户已存在");
}

TEST_F(UserImportTest, AFailingExistenceCheckRefusesTheSheet) {
    // Renaming the table makes the existence query fail.
    db.Db().Connection().Execute("ALTER TABLE User RENAME TO UserGone");
    const auto result = Validate({Header(), UserRow("new")});
    // A failed lookup refuses the whole sheet with one line; no name is passed unchecked.
    EXPECT_EQ(result.lines, std::vector<std::string>{core::admin::ExistenceCheckFault});
    // The failure is written to the log.
    EXPECT_NE(db.LogText().find("User"), std::string::npos);
}

TEST_F(UserImportTest, AValidatedAgainSheetListsOnlyItsCurrentFaults) {
    TImportSheet sheet = {Header(), UserRow("a", "x"), UserRow("b", "y")};
    // Both rows' sex cells are marked.
    EXPECT_EQ(Validate(sheet).faultyCells.size(), 2u);
    sheet[1][3] = "男";
    const auto again = Validate(sheet);
    // Once row 2's sex is corrected, only row 3's remains.
    EXPECT_EQ(again.faultyCells, (std::vector<TCellPosition>{{3, 2}}));
}

TEST_F(UserImportTest, ImportsEveryRowWithHashedPasswordAndFixedValues) {
    // The name and the password carry spaces that the import trims.
    const TImportSheet sheet = {Header(), UserRow(" 王五 ", "女", "1990/2/3", " secret "),
                                UserRow("zs", "男")};
    ASSERT_TRUE(Validate(sheet).Passed());
    core::admin::TUserImporter importer(db.Db().Connection(), db.Log());
    std::vector<std::pair<int, int>> steps;
    const auto outcome =
        importer.Import(sheet, [&](int done, int total) { steps.emplace_back(done, total); });
    ASSERT_TRUE(outcome.succeeded) << outcome.error;
    EXPECT_EQ(outcome.imported, 2);
    ASSERT_FALSE(steps.empty());
    // The last step reads 3 of 3, while two users are imported.
    EXPECT_EQ(steps.back(), std::make_pair(3, 3));

    auto rows = db.Db().Connection().GetTable(
        "SELECT Username, Password, Sex, Birthday, Photo, IP, Permission, CreateDate, Note, EMail FROM User "
        "WHERE UserID > 0 ORDER BY UserID");
    ASSERT_EQ(rows->RowCount(), 2);
    EXPECT_EQ(rows->FieldAsString("Username"), "王五");
    // The stored password is a hash that VerifyPassword accepts for the trimmed text.
    EXPECT_TRUE(core::VerifyPassword("secret", rows->FieldAsString("Password")));
    // A birth date is stored at noon of its day.
    EXPECT_EQ(rows->FieldAsString("Birthday"), "1990-02-03 12:00:00");
    // Photo follows sex here: 2 for the woman, 1 for the man below.
    EXPECT_EQ(rows->FieldAsInteger("Photo"), 2);
    EXPECT_EQ(rows->FieldAsString("IP"), "127.0.0.1");
    EXPECT_EQ(rows->FieldAsInteger("Permission"), 0);
    // Nineteen characters, the length of "yyyy-mm-dd hh:mm:ss".
    EXPECT_EQ(rows->FieldAsString("CreateDate").size(), 19u);
    EXPECT_EQ(rows->FieldAsString("Note"), "说明");
    rows->Next();
    EXPECT_EQ(rows->FieldAsString("Username"), "zs");
    // An empty birth date is stored as NULL.
    EXPECT_TRUE(rows->FieldIsNull("Birthday"));
    EXPECT_EQ(rows->FieldAsInteger("Photo"), 1);
}

TEST_F(UserImportTest, AFailingInsertLeavesNoneOfTheSheetsUsers) {
    // The trigger aborts any insert of the name "bad", the second of three rows.
    db.Db().Connection().Execute(
        "CREATE TRIGGER RefuseBad BEFORE INSERT ON User WHEN NEW.Username = 'bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    const auto before = Count("SELECT COUNT(*) FROM User");
    core::admin::TUserImporter importer(db.Db().Connection(), db.Log());
    importer.SetThreadCount(2);
    const auto outcome = importer.Import({Header(), UserRow("first"), UserRow("bad"), UserRow("last")});
    EXPECT_FALSE(outcome.succeeded);
    // The database's error text reaches both the outcome and the log.
    EXPECT_NE(outcome.error.find("refused by test"), std::string::npos);
    // The count is as before, so "first", inserted ahead of "bad", is gone too, even with two
    // threads.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM User"), before);
    EXPECT_NE(db.LogText().find("refused by test"), std::string::npos);
    // The connection is usable again: nothing of the transaction is left open.
    EXPECT_FALSE(db.Db().Connection().InTransaction());
}

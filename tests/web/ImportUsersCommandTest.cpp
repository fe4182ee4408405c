// questionnaire-server --import-users: the import of the desktop window from the command line,
// beside a running service, and the imported users logging in on the web pages.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "app/server/ImportUsersCommand.h"
#include "core/Gbk.h"
#include "core/InstanceLock.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/PageEngineFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ZipBytes.h"
#include "web/WebService.h"

namespace {

// Fourteen columns separated by commas and ended by a newline; UserWorkbook splits this same text
// on ',' and '\n' to build row 1 of a workbook.
constexpr const char* Header =
    "用户名,密码,姓名,性别,编号,单位,地址,电话,出生日期,昵称,EMail,QQ,MSN,个人说明\n";

class ImportUsersCommandTest : public ::testing::Test {
protected:
    // Each call writes the file into the test folder, points both home and the import file at it,
    // and empties out and err first, so only this run's output is checked. It returns the
    // command's exit status.
    int Run(const std::string& csv, const std::string& fileName = "users.csv") {
        database.Folder().WriteFile(fileName, csv);
        app::ServerOptions options;
        options.home = database.Folder().Folder();
        options.importUsersFile = database.Folder().Folder() + fileName;
        out.str("");
        err.str("");
        return app::RunImportUsers(options, testsupport::TestKey, out, err);
    }
    // Tests compare this count before and after to show that a refused file registers nobody.
    std::int64_t Users() { return database.Db().Connection().GetTableInt("SELECT COUNT(*) FROM User"); }

    testsupport::TestDatabase database;
    std::ostringstream out;
    std::ostringstream err;
};

}  // namespace

TEST_F(ImportUsersCommandTest, PrintsTheWindowsFaultLinesAndRegistersNobody) {
    const auto before = Users();
    // Faults are named by column letter and sheet row, with the header as row 1. The empty user
    // name in the second data row is A3, "a" and "A" clash as duplicates at A2 and A4, the three
    // short passwords are B2 to B4, and 1990-02-30 in the ninth column is I4.
    EXPECT_EQ(Run(std::string(Header) + "a,1,,男\n,2,,女\nA,3,,女,,,,,1990-02-30\n"), 1);
    EXPECT_EQ(out.str(),
              "A3:用户名不能为空\n[A2][A4]:存在重复用户名【a】\nB2:密码至少需要 6 个字符\nB3:密码至少需要 6 "
              "个字符\nB4:密码至少需要 6 个字符\nI4:出生日期有误\n");
    // The valid row 2 is not registered either, and row 3 reports each bad column on its own line.
    EXPECT_EQ(Run(std::string(Header) + "b,secret1,,男\nc,12345,,?,,,,,1990-02-30\n"), 1);
    EXPECT_EQ(out.str(), "B3:密码至少需要 6 个字符\nD3:性别有误\nI3:出生日期有误\n");
    // A header with two columns fails the format check, and no cell lines are printed.
    EXPECT_EQ(Run("用户名,密码\nx,y\n"), 1);
    EXPECT_EQ(out.str(), "数据不符合用户注册表格格式规范\n");
    EXPECT_EQ(Users(), before);
}

// A user sheet as .xlsx whose rows are given as XML: row 1 is the header.
std::string UserWorkbook(const std::string& moreRows) {
    const std::string header = Header;
    std::string cells;
    std::size_t start = 0;
    // For each column the next ',' or '\n' ends the name. The newline ends the fourteenth, and 'A'
    // + column stays a single letter up to N.
    for (int column = 0; column < 14; ++column) {
        const std::size_t comma = header.find_first_of(",\n", start);
        cells += "<c r=\"" + std::string(1, static_cast<char>('A' + column)) + "1\" t=\"inlineStr\"><is><t>" +
                 header.substr(start, comma - start) + "</t></is></c>";
        start = comma + 1;
    }
    return testsupport::ZipBytes(
        testsupport::WorkbookEntries(testsupport::SheetXml("<row r=\"1\">" + cells + "</row>" + moreRows)));
}

// The cells have no r attribute, so their order places them in A to D: user name, "secret1", an
// empty cell and the gender.
std::string UserRowXml(const std::string& number, const std::string& name) {
    return "<row r=\"" + number + "\"><c t=\"inlineStr\"><is><t>" + name +
           "</t></is></c><c t=\"inlineStr\"><is><t>secret1</t></is></c><c/><c "
           "t=\"inlineStr\"><is><t>男</t></is></c></row>";
}

// Files a stranger sends: each ends the command with a message and status 1, nobody registered.
TEST_F(ImportUsersCommandTest, HostileFilesEndWithAMessageAndRegisterNobody) {
    std::string duplicates = Header;
    for (int i = 0; i < 3000; ++i) {
        duplicates += "same,secret1,,男\n";
    }
    // The line of "x," appended after the data row has 1,025 filled fields and one empty field,
    // which is more than 1,024 columns.
    std::string wide = std::string(Header) + "u1,secret1,,男\n";
    // "ab\0cd" would be stored as a second "ab".
    static constexpr char NulRows[] = "ab\0cd,secret1,,男\nab,secret2,,男\n";
    for (int i = 0; i < 1025; ++i) {
        wide += "x,";
    }
    struct Case {
        const char* file;
        std::string bytes;
        std::string out;
        const char* err;
    };
    // An empty err text always matches, because find("") returns 0, so only out is compared for
    // the NUL and duplicate cases.
    const std::vector<Case> cases = {
        {"negative-row.xlsx", UserWorkbook(UserRowXml("2", "u1") + UserRowXml("-5", "u2")), "",
         "无效的行号“-5”"},
        {"far-cell.xlsx",
         UserWorkbook("<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>z</t></is></c></row>"),
         "", "最多读取 1024 列（用户导入表格需要 14 列）"},
        {"wide.csv", wide, "", "最多读取 1024 列"},
        {"nul.csv", std::string(Header) + std::string(NulRows, sizeof NulRows - 1),
         "A2:不能含有空字符（NUL）\n", ""},
        {"duplicates.csv", duplicates,
         "[A2][A3][A4][A5][A6][A7][A8][A9][A10][A11]……共 3000 处:存在重复用户名【same】\n", ""},
    };
    const auto before = Users();
    for (const Case& test : cases) {
        EXPECT_EQ(Run(test.bytes, test.file), 1) << test.file << ": " << err.str();
        EXPECT_EQ(out.str(), test.out) << test.file;
        EXPECT_NE(err.str().find(test.err), std::string::npos) << test.file << ": " << err.str();
    }
    EXPECT_EQ(Users(), before);
}

TEST_F(ImportUsersCommandTest, RefusesFilesItCannotUse) {
    app::ServerOptions options;
    options.home = database.Folder().Folder();
    options.importUsersFile = database.Folder().Folder() + "missing.csv";
    // A file that cannot be opened gives status 2 rather than 1, and err names the file.
    EXPECT_EQ(app::RunImportUsers(options, testsupport::TestKey, out, err), 2);
    EXPECT_NE(err.str().find("missing.csv"), std::string::npos);
    EXPECT_EQ(Run("not a workbook", "users.txt"), 1);
    // The bytes start like a zip archive but break off at once.
    EXPECT_EQ(Run("PK\x03\x04 broken", "users.xlsx"), 1);
    // Only the last run's output is checked here, because Run clears out before each call.
    EXPECT_TRUE(out.str().empty());
}

TEST_F(ImportUsersCommandTest, ImportsBesideARunningServiceAndTheUsersLogIn) {
    const auto& paths = database.Folder().Paths();
    // The service needs the site templates in the misc database before it can serve the login
    // page.
    testsupport::WriteTemplateStore(
        paths.MiscDatabasePath(), testsupport::TestKey,
        testsupport::SiteTemplates(std::string(QN_SOURCE_DIR) + "/site/templates"));
    // Holding the instance lock stands in for the running service's own hold; the import still
    // goes ahead beside it.
    core::InstanceLock running(paths.LockFilePath());
    ASSERT_TRUE(running.TryAcquire());
    web::TWebService service(database.Db(), paths, testsupport::TestKey, database.Log(), {});
    ASSERT_TRUE(service.Start("127.0.0.1", 0));

    // Another writer holds the file for a moment: the import waits for it instead of failing.
    core::TSqliteConnection writer(paths.DatabasePath(), 1000, testsupport::TestKey);
    // BEGIN IMMEDIATE takes the write lock, and the thread releases it 1.5 s later, so the import
    // has to wait through the hold.
    writer.Execute("BEGIN IMMEDIATE");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        writer.Execute("COMMIT");
    });
    const int status =
        Run(std::string(Header) + "新用户,pass 1,,女\nsecond,second2,,男,,,,,1990/2/3 00:00:00\n");
    // The thread is joined before any ASSERT can return, so it never outlives `writer`.
    release.join();
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_EQ(out.str(), "用户导入成功。\n2\n");

    // The user name is sent as percent-encoded GBK bytes, and the check below confirms they are
    // the GBK form of the name. The space in "pass 1" is sent as '+'.
    const std::string form = "UserName=" + std::string("%D0%C2%D3%C3%BB%A7") + "&Password=pass+1";
    ASSERT_EQ(core::Utf8ToGbk("新用户"), "\xD0\xC2\xD3\xC3\xBB\xA7");
    const auto login = testsupport::HttpTestClient::Post(service.BoundPort(), "/Login.htm", form,
                                                         "application/x-www-form-urlencoded", "");
    EXPECT_EQ(login.status, 302);
    const auto wrong = testsupport::HttpTestClient::Post(service.BoundPort(), "/Login.htm",
                                                         "UserName=second&Password=second3",
                                                         "application/x-www-form-urlencoded", "");
    // A wrong password gives 200 instead of the 302 redirect of a successful login.
    EXPECT_EQ(wrong.status, 200);
    service.Stop();
}

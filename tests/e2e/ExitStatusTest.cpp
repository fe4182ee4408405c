// One set of exit statuses for every command that runs once, from the real program: 0 done, 1 the
// content refused, 2 bad input or no database, 3 the folder in use.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/e2e/PostStorm.h"
#include "tests/e2e/ServerProcess.h"

namespace {

// One row of a table: the arguments given after --home, the exit status the program must end with,
// and a piece of text its merged output must contain.
struct Case {
    std::vector<std::string> arguments;  // after --home; "@" stands for the program folder
    int status;
    const char* said;  // part of what the program prints, empty for anything
};

// Truncates or creates the file; the temporary stream is flushed and closed at the end of the
// statement, and nothing checks whether the write succeeded.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Rows run in order against the same folder, so an earlier row's effect (a created database, a
// written file) is what later rows see. Every check is an EXPECT, so a failing row does not stop
// the rows after it.
void RunTable(const std::string& home, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::vector<std::string> arguments;
        std::string shown;
        for (const std::string& argument : c.arguments) {
            // "@s.csv" becomes home + "s.csv", so home is used as a folder path ending in its
            // separator, as the WriteText calls in the test also use it. The trace keeps the
            // unexpanded form so failure messages stay short.
            arguments.push_back(argument.front() == '@' ? home + argument.substr(1) : argument);
            shown += " " + argument;
        }
        SCOPED_TRACE(shown);
        // Stays -1 if RunServerCommand finds the program did not exit normally, so a crash can
        // never match an expected status.
        int status = -1;
        const std::string output = e2e::RunServerCommand(home, arguments, status);
        EXPECT_EQ(status, c.status) << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
}

}  // namespace

// Three phases on one folder: before any database exists, after the demo database is created by
// the last row of the first table, and while a service holds the folder.
TEST(ExitStatusTest, EveryOneShotCommandAnswersWithTheSameStatuses) {
    e2e::E2eProgramFolder folder;
    const std::string home = folder.Folder();
    // The JSON and CSV are well formed but must be refused on import with status 1 once a database
    // exists; before that, the missing database wins with status 2.
    WriteText(home + "refused.json", "{\"format\": 1}");
    WriteText(home + "refused.csv", "用户名,密码\nzhang3,pass-1\n");
    WriteText(home + "new.key", "a-new-key-for-the-table\n");
    ::chmod((home + "new.key").c_str(), 0600);

    // No database yet: every command that needs one says so with 2.
    RunTable(home, {
                       {{"--report", "server", "--output", "@s.csv"}, 2, "no database"},
                       {{"--export-questionnaire", "1", "--output", "@q.json"}, 2, "no database"},
                       {{"--import-questionnaire", "@refused.json"}, 2, "no database"},
                       {{"--publish", "1"}, 2, "no database"},
                       {{"--import-users", "@refused.csv"}, 2, "no database"},
                       {{"--backup", "@b.bak"}, 2, "no database"},
                       {{"--change-key", "--new-key-file", "@new.key"}, 2, "no database"},
                       {{"--create-database", "--demo"}, 0, "Created"},
                   });
    // Runs after "--create-database --demo" succeeded, so questionnaire 1 and the server report
    // exist while 999 does not. The publish rows trace the date checks: a date without a time, an
    // end in the past and a start before the epoch are refused with 2, while an end in the year
    // 9999 is accepted with 0.
    RunTable(home, {
                       {{"--version"}, 0, "questionnaire-server "},
                       {{"--no-such-option"}, 2, "unknown option"},
                       {{"--create-database"}, 2, "already exists"},
                       {{"--report", "server", "--output", "@s.csv"}, 0, "Wrote"},
                       {{"--report", "nothing", "--output", "@s.csv"}, 2, "unknown report"},
                       {{"--report", "topic", "--topic", "999", "--output", "@t.csv"}, 2, "no topic"},
                       {{"--export-questionnaire", "1", "--output", "@q.json"}, 0, ""},
                       {{"--export-questionnaire", "999", "--output", "@q.json"}, 2, ""},
                       {{"--import-questionnaire", "@missing.json"}, 2, ""},
                       {{"--import-questionnaire", "@refused.json"}, 1, "nothing was imported"},
                       {{"--import-users", "@missing.csv"}, 2, "no such file"},
                       {{"--import-users", "@refused.csv"}, 1, ""},
                       {{"--import-marks", "@missing.xlsx"}, 2, "no such file"},
                       {{"--publish", "999"}, 2, "no questionnaire"},
                       {{"--publish", "1", "--start", "2030-05-01"}, 2, "needs a date and a time"},
                       {{"--publish", "1", "--end", "2001-01-01 00:00:00"}, 2, "in the past"},
                       {{"--publish", "1", "--start", "1969-12-31 23:59:59"}, 2, "1970-01-01 00:00:00"},
                       {{"--publish", "1", "--end", "9999-12-31 23:59:59"}, 0, ""},
                       {{"--backup", "@Database/Questionnaire.db"}, 2, ""},
                       {{"--backup", "@b.bak"}, 0, ""},
                   });

    // A running service holds the folder: what needs it alone says 3, what may run beside it runs.
    e2e::ServerProcess server(home, {});
    // Start returns once the service is running, so every row below meets a folder already held.
    server.Start();
    RunTable(home, {
                       {{"--change-key", "--new-key-file", "@new.key"}, 3, "another questionnaire program"},
                       {{"--create-database"}, 3, "Another questionnaire program"},
                       {{"--qr"}, 3, "Another questionnaire program"},
                       {{"--report", "server", "--output", "@s.csv"}, 0, "Wrote"},
                   });
    // The service must still end with status 0 after the refused commands tried to take its
    // folder.
    EXPECT_EQ(server.Stop(), 0);
}

// An administrator without rights to the folder gets one line that says so, before anything else
// (not a warning about the built-in key because Config.ini could not be read, nor a file error).
TEST(ExitStatusTest, AUserWithoutRightsToTheFolderIsToldSoInOneLine) {
    // Switching to another user requires root, and setpriv does the switch; without either the
    // test cannot run.
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    }
    e2e::E2eProgramFolder folder;  // mode 0700, root's
    int status = -1;
    // The comma expression runs the command first, then hands its status to the comparison; the
    // database is created as root.
    ASSERT_EQ((e2e::RunServerCommand(folder.Folder(), {"--create-database"}, status), status), 0);
    // Runs as uid and gid 65534 with no supplementary groups, which has no access to the
    // root-owned 0700 folder; stderr is merged into the pipe so every line the program prints is
    // checked.
    const std::string command = std::string("/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ") +
                                QN_SERVER_EXE + " --home '" + folder.Folder() +
                                "' --report server --output /tmp/qn-never-written.csv 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[1024];
    // Reads until end of file so the whole output is captured before pclose waits for the program.
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, read);
    }
    const int result = ::pclose(pipe);
    // A program ended by a signal yields -1 and fails the comparison with 2.
    EXPECT_EQ(WIFEXITED(result) ? WEXITSTATUS(result) : -1, 2) << output;
    // The first newline must be the last character, so the output is a single line.
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
    EXPECT_NE(output.find("may not read and write the program folder"), std::string::npos) << output;
}

// The one-shot commands of the real program fed hostile paths and files: each ends with a message
// and an exit status (never a signal), within bounded memory even under a capped address space,
// and no output is written through a planted symlink.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/ServerProcess.h"

namespace {

namespace fs = std::filesystem;

// What one run of the program ended with, as RunProgram collects it after the child is reaped.
struct Outcome {
    bool exited = false;
    int status = -1;  // the exit status, or the signal when it did not exit
    // Peak resident memory of the child as wait4 reports it in ru_maxrss, in kilobytes on Linux.
    long maxResidentKb = 0;
    std::string err;
};

// Runs the program once with the address space capped as `ulimit -v 1500000` would, and ends it
// with SIGKILL should it pass a minute (which counts as a failure).
Outcome RunProgram(const std::string& home, const std::vector<std::string>& arguments) {
    // Lives in the program folder and is overwritten by every run, so err only ever holds the last
    // run's text.
    const std::string errPath = home + "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // 1500000 × 1024 = 1,536,000,000 bytes as both the soft and the hard limit, so the program
        // cannot raise it again; the setrlimit result is not checked.
        const rlimit space{1500000L * 1024, 1500000L * 1024};
        ::setrlimit(RLIMIT_AS, &space);
        // The redirections are made in the child before exec, so the program's stdio goes to files
        // and the test's own output is untouched; 126 marks a child that could not open them.
        std::FILE* err = std::freopen(errPath.c_str(), "w", stderr);
        std::FILE* out = std::freopen((home + "stdout.txt").c_str(), "w", stdout);
        if (err == nullptr || out == nullptr) {
            ::_exit(126);
        }
        // The strings in all stay alive until execv replaces the process, so the char pointers
        // taken from data() remain valid.
        std::vector<std::string> all = {QN_SERVER_EXE, "--home", home};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    rusage usage{};
    // With WNOHANG, wait4 returns 0 while the child still runs; polling every 20 ms lets the loop
    // enforce the one-minute deadline.
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    outcome.exited = WIFEXITED(status);
    // WTERMSIG is read only when the child did not exit, which is why status holds either meaning.
    outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    outcome.maxResidentKb = usage.ru_maxrss;
    outcome.err = e2e::ReadFileText(errPath);
    return outcome;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Uses lstat, so for a symlink the link's own bits are reported; a failed lstat is recorded as a
// test failure and yields 0 from the zeroed struct.
unsigned Mode(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

// Each test gets a fresh program folder holding a demo database, a two-link symlink loop and a
// file that must never change.
class HostileFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp ends the test at once when the database cannot be created.
        ASSERT_EQ(RunProgram(Home(), {"--create-database", "--demo"}).status, 0);
        // loop-a points to loop-b and loop-b back to loop-a, so opening any path through either
        // cannot resolve.
        fs::create_symlink(Home() + "loop-b", Home() + "loop-a");
        fs::create_symlink(Home() + "loop-a", Home() + "loop-b");
        WriteText(Home() + "victim.txt", "keep me");
    }

    const std::string& Home() const { return m_folder.Folder(); }

    e2e::E2eProgramFolder m_folder;
};

TEST_F(HostileFilesTest, EveryCommandEndsWithAMessageAndAStatus) {
    // 300 characters exceed the 255-byte name limit of the common Linux file systems, so every
    // open of a name built from it fails.
    const std::string longName = Home() + std::string(300, 'n');
    // Well-formed JSON nested 100000 arrays deep; the importer must refuse it with a message
    // naming where it went too deep, not exhaust the stack or memory.
    WriteText(Home() + "deep.json", R"({"format":1,"title":"t","parts":)" + std::string(100000, '[') +
                                        std::string(100000, ']') + "}");
    WriteText(Home() + "nul.json", R"({"format":1,"title":"a\u0000b"})");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"--import-users", Home() + "loop-a"}, 2, "questionnaire-server:"},
        {{"--import-users", longName + ".csv"}, 2, "questionnaire-server:"},
        {{"--import-questionnaire", Home() + "loop-a"}, 2, "cannot read"},
        {{"--import-questionnaire", longName + ".json"}, 2, "cannot read"},
        {{"--import-questionnaire", Home() + "deep.json"}, 1, "parts[0][0][0]: nested deeper"},
        {{"--import-questionnaire", Home() + "nul.json"}, 1, "title: must not contain the character NUL"},
        {{"--report", "server", "--output", longName + ".csv"}, 2, "questionnaire-server:"},
        {{"--report", "server", "--output", Home() + "loop-a/out.xlsx"}, 2, "questionnaire-server:"},
        {{"--export-questionnaire", "1", "--output", longName + ".json"}, 2, "questionnaire-server:"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunProgram(Home(), c.arguments);
        // The second argument is cut to 60 characters so the 300-character name does not flood the
        // failure messages.
        const std::string what = c.arguments[0] + " " + c.arguments[1].substr(0, 60);
        EXPECT_TRUE(outcome.exited) << what << " ended by signal " << outcome.status;
        EXPECT_EQ(outcome.status, c.status) << what << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << what << "\n" << outcome.err;
        // 400 × 1024 KB = 400 MiB of peak resident memory, well below the 1.5 GB address-space
        // cap.
        EXPECT_LT(outcome.maxResidentKb, 400 * 1024) << what;
    }
}

TEST_F(HostileFilesTest, OutputsArePrivateAndNeverWrittenThroughASymlink) {
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        std::string linkTo;  // a symlink planted at the output name, or at "<output>.part"
        bool atPart;
    };
    // Covers a link at the output to a real file, a dangling link at the output, no link at all, a
    // link at the ".part" name to the real file, and a dangling link with a JSON output.
    const std::vector<Case> cases = {
        {{"--report", "server", "--output", Home() + "r1.csv"},
         Home() + "r1.csv",
         Home() + "victim.txt",
         false},
        {{"--report", "server", "--output", Home() + "r2.xlsx"},
         Home() + "r2.xlsx",
         Home() + "dangling",
         false},
        {{"--report", "server", "--output", Home() + "r3.csv"}, Home() + "r3.csv", "", false},
        {{"--export-questionnaire", "1", "--output", Home() + "q1.json"},
         Home() + "q1.json",
         Home() + "victim.txt",
         true},
        {{"--export-questionnaire", "1", "--output", Home() + "q2.json"},
         Home() + "q2.json",
         Home() + "dangling",
         false},
    };
    for (const Case& c : cases) {
        if (!c.linkTo.empty()) {
            // The link is planted before the run, so the program finds it already in place where
            // it writes.
            fs::create_symlink(c.linkTo, c.atPart ? c.output + ".part" : c.output);
        }
        const Outcome outcome = RunProgram(Home(), c.arguments);
        EXPECT_EQ(outcome.status, 0) << c.output << "\n" << outcome.err;
        // After the run the output name must hold a regular file, not the planted link, readable
        // and writable by its owner alone.
        EXPECT_FALSE(fs::is_symlink(c.output)) << c.output;
        EXPECT_EQ(Mode(c.output), 0600u) << c.output;
    }
    // Proves that no write went through either link: the target file is unchanged and the dangling
    // target was never created.
    EXPECT_EQ(e2e::ReadFileText(Home() + "victim.txt"), "keep me");
    EXPECT_FALSE(fs::exists(Home() + "dangling"));
}

}  // namespace

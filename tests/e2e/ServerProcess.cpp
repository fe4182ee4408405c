/*
 * Runs the questionnaire-server program as a child process for end-to-end tests, each in a
 * throw-away program folder. Start forks and execs the program on a free loopback port, sending
 * its standard output and error to files in the folder. It then waits for the "Serving" line to
 * appear in the output file. Stop and Kill end the child by pid and reap it. Both reset m_pid, so
 * Running() is false afterwards and Start may be called again on the same folder.
 */
#include "tests/e2e/ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the child to end, at most timeoutMs; true with its status when it did.
bool WaitForExit(pid_t pid, int timeoutMs, int& status) {
    // Polls waitpid without blocking every 10 ms. It returns false on a waitpid error or at the
    // deadline, and `status` is only meaningful when it returns true.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return true;
        }
        if (done < 0 || Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

E2eProgramFolder::E2eProgramFolder() {
    // mkdtemp replaces the XXXXXX in place, so `pattern` then holds the created directory's name.
    char pattern[] = "/tmp/qn-e2e-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot create a temporary program folder");
    }
    // The trailing slash lets callers append file names directly, as in m_folder + "Database".
    m_folder = std::string(pattern) + "/";
    const fs::path built(QN_PROGRAM_DIR);
    fs::create_directories(m_folder + "Database");
    fs::create_directories(m_folder + "Log");
    // Only the template store is copied; Questionnaire.db is left for the server to create.
    fs::copy_file(built / "Database" / "Misc.db", m_folder + "Database/Misc.db");
    fs::copy(built / "Web", m_folder + "Web", fs::copy_options::recursive);
}

E2eProgramFolder::~E2eProgramFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

ServerProcess::ServerProcess(std::string home, std::vector<std::string> arguments)
    : m_home(std::move(home)), m_arguments(std::move(arguments)) {}

ServerProcess::~ServerProcess() {
    if (Running()) {
        Kill();
    }
}

void ServerProcess::Start(int timeoutMs) {
    if (Running()) {
        throw std::logic_error("the server is already running");
    }
    // A new port on every Start, so a restart in the same test does not reuse the previous run's
    // port.
    m_port = FreeLoopbackPort();
    std::vector<std::string> argv = {QN_SERVER_EXE,         "--home", m_home, "--ip", "127.0.0.1", "--port",
                                     std::to_string(m_port)};
    // The fixture's arguments come first, so a later repeat such as a second --port in m_arguments
    // comes after them.
    argv.insert(argv.end(), m_arguments.begin(), m_arguments.end());
    // The output goes to files rather than pipes: a pipe nobody drains would block the server once full.
    const std::string outPath = m_home + "server.out";
    const std::string errPath = m_home + "server.err";
    // Truncating empties the previous run's output, so a restart cannot match the old "Serving"
    // line. It also creates the file, which the child opens without O_CREAT. server.err is never
    // truncated and keeps appending across runs.
    std::ofstream(outPath, std::ios::trunc).close();
    // Everything the child needs is made before fork: only async-signal-safe calls may follow it in
    // a process with threads.
    std::vector<char*> raw;
    // data() gives mutable pointers into argv's strings, which stay alive in the child until execv
    // replaces it.
    for (std::string& argument : argv) {
        raw.push_back(argument.data());
    }
    raw.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // Standard input comes from /dev/null. Exit status 127 on any redirection or exec failure
        // shows up in the parent as an early exit.
        int out = ::open(outPath.c_str(), O_WRONLY | O_APPEND);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    m_pid = pid;

    // Readiness is the program's own line with this exact port, not just an open socket.
    const std::string expected = "Serving http://127.0.0.1:" + std::to_string(m_port) + "/";
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (ReadFileText(outPath).find(expected) != std::string::npos) {
            return;
        }
        int status = 0;
        // The child has already ended. `status` is the raw waitpid status, not decoded, and m_pid
        // is cleared so the destructor does not signal a reaped pid.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("the server ended before serving (status " + std::to_string(status) +
                                     "):\n" + Output());
        }
        if (Clock::now() >= deadline) {
            // The child is killed before throwing, so a silent program is never left running.
            Kill();
            throw std::runtime_error("the server did not print \"" + expected + "\" in time:\n" + Output());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int ServerProcess::Stop(int timeoutMs) {
    if (!Running()) {
        throw std::logic_error("the server is not running");
    }
    ::kill(m_pid, SIGTERM);
    int status = 0;
    if (!WaitForExit(m_pid, timeoutMs, status)) {
        // The time-out escalates to SIGKILL, and the -1 result tells it apart from any real exit
        // status.
        Kill();
        return -1;
    }
    m_pid = -1;
    // A death by signal maps to 128 plus the signal number, as shells report it; SIGKILL (9) gives
    // 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ServerProcess::Kill() {
    if (!Running()) {
        return;
    }
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::string ServerProcess::Output() const {
    return "--- stderr ---\n" + ReadFileText(m_home + "server.err") + "--- stdout ---\n" +
           ReadFileText(m_home + "server.out");
}

int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays zero, so bind lets the kernel choose a port, and getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    // The socket is already closed, so the port is free for the server to bind.
    return ntohs(address.sin_port);
}

std::string ReadFileText(const std::string& path) {
    // A file that cannot be opened yields no characters, so the result is an empty string rather
    // than an exception.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace e2e

#pragma once
// The real questionnaire-server program in a temporary program folder: started with fork/exec on a
// free loopback port, stopped or killed by its pid only.

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// A program folder of its own for one test: the build's template store (Misc.db) and Web/ folder
// copied in, no questionnaire database yet. Removed with everything in it at the end.
class E2eProgramFolder {
public:
    E2eProgramFolder();
    ~E2eProgramFolder();
    E2eProgramFolder(const E2eProgramFolder&) = delete;
    E2eProgramFolder& operator=(const E2eProgramFolder&) = delete;

    const std::string& Folder() const { return m_folder; }  // ends in "/"
    std::string DatabasePath() const { return m_folder + "Database/Questionnaire.db"; }

private:
    std::string m_folder;
};

class ServerProcess {
public:
    // arguments: extra command-line arguments after --home, --ip and --port (for example "--demo").
    ServerProcess(std::string home, std::vector<std::string> arguments);
    // Kills a server still running, so a failed test never leaves one behind.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the program on a new free port and waits until it prints its "Serving" line. Throws
    // std::runtime_error (with the program's error output) when it exits or stays silent.
    void Start(int timeoutMs = 30000);
    // SIGTERM and wait; returns the exit status, or -1 when it had to be killed after the time-out.
    int Stop(int timeoutMs = 15000);
    // SIGKILL and reap, as a crash or a power cut would end it.
    void Kill();

    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    int Port() const { return m_port; }
    // What the program wrote to stderr and stdout so far, for failure messages.
    std::string Output() const;

private:
    std::string m_home;
    std::vector<std::string> m_arguments;
    pid_t m_pid = -1;
    int m_port = 0;
};

// A port on 127.0.0.1 that nothing listens on right now.
int FreeLoopbackPort();

// The whole file, empty when it cannot be read.
std::string ReadFileText(const std::string& path);

}  // namespace e2e

#pragma once
// The service under systemd: whether standard error is the journal, and the readiness, reload and
// stop notices of sd_notify (nothing happens when systemd did not ask for them).

#include <string>

namespace core {
class TLogFile;
}

namespace app {

// systemd started this process: JOURNAL_STREAM names the device and inode of our standard error
// (the journal), or INVOCATION_ID is set.
bool StartedBySystemd();
// Whether standard error is the journal's stream (JOURNAL_STREAM matches it): lines may then carry a
// priority prefix such as "<3>".
bool StandardErrorIsJournal();
// "<3>" when standard error is the journal (the line is then filed as an error), else nothing.
std::string ErrorLinePrefix();

// Where the service's log entries go: the day files unless Config.ini says LogFiles=0, and standard
// error (UTF-8, one line an entry) when systemd started the program, when asked with --log-stderr,
// or when there are no day files.
void RouteServiceLog(core::TLogFile& log, bool logStderr, bool logFiles);

// READY=1 with a status line: the socket listens and the first request will be answered.
void NotifyReady(const std::string& status);
// RELOADING=1: a SIGHUP is being handled; READY=1 follows.
void NotifyReloading();
// STOPPING=1: SIGTERM or SIGINT arrived and the posts in flight are finishing.
void NotifyStopping();

}  // namespace app

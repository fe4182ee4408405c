/*
 * Works out whether the process runs under systemd and whether standard error is the journal,
 * routes the service log from that, and sends sd_notify state notices. StandardErrorIsJournal
 * feeds both the error-line prefix and StartedBySystemd, and RouteServiceLog uses both to decide
 * on mirroring.
 */
#include "app/server/SystemdService.h"

#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/LogFile.h"

namespace app {

namespace {

// True only when the variable exists and is non-empty, so an empty INVOCATION_ID counts as unset.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// sd-daemon.h's SD_ERR as a line prefix: the journal files the line as an error.
constexpr const char* JournalErrorPrefix = SD_ERR;

}  // namespace

bool StandardErrorIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (stream == nullptr) {
        return false;
    }
    // "device:inode" of the stream systemd connected; standard error may have been redirected since.
    struct stat status {};
    if (::fstat(STDERR_FILENO, &status) != 0) {
        return false;
    }
    // For example, st_dev 2049 and st_ino 17 give "2049:17", which must equal JOURNAL_STREAM
    // exactly.
    const std::string expected = std::to_string(static_cast<unsigned long long>(status.st_dev)) + ":" +
                                 std::to_string(static_cast<unsigned long long>(status.st_ino));
    return expected == stream;
}

std::string ErrorLinePrefix() {
    return StandardErrorIsJournal() ? JournalErrorPrefix : "";
}

bool StartedBySystemd() {
    return StandardErrorIsJournal() || Set("INVOCATION_ID");
}

void RouteServiceLog(core::TLogFile& log, bool logStderr, bool logFiles) {
    log.SetFilesKept(logFiles);
    // The day-file setting is applied first; the mirror is added on request, without day files, or
    // under systemd, and never removed here.
    if (logStderr || !logFiles || StartedBySystemd()) {
        log.SetMirror(stderr, ErrorLinePrefix());
    }
}

// The first argument 0 keeps NOTIFY_SOCKET in the environment, so the later reloading and stopping
// notices can still reach systemd.
void NotifyReady(const std::string& status) {
    const std::string message = "READY=1\nSTATUS=" + status;
    ::sd_notify(0, message.c_str());
}

void NotifyReloading() {
    ::sd_notify(0, "RELOADING=1\nSTATUS=Reloading the templates, the registration setting and the TLS files");
}

void NotifyStopping() {
    ::sd_notify(0, "STOPPING=1\nSTATUS=Stopping: the posts in flight are finishing");
}

}  // namespace app

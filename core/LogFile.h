#pragma once
// The program log: one GBK text file per day, "Log/yyyymmdd.txt", lines ending in CR LF; optionally
// also (or only) one UTF-8 line per entry on a stream, for a service whose standard error is the
// journal.

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

#include "core/Clock.h"

namespace core {

// Age in days after which the clean-up deletes a day file.
inline constexpr int LogKeepDays = 31;

class TLogFile {
public:
    // folder ends with "/". keepDays: age after which CleanUp deletes a day file.
    explicit TLogFile(std::string folder, Clock clock = SystemNow, int keepDays = LogKeepDays);
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // Writes one line "yyyy-mm-dd hh:nn:ss  message". Never throws; false when the day file
    // could not be opened (the entry is lost and the next call tries again).
    bool Log(std::string_view message);

    // An entry for the day files only, for a text the program has said on the mirror's stream
    // already; true when there are no day files to write.
    bool LogToFiles(std::string_view message);

    // Deletes day files (yyyymmdd.txt) older than the keep days. Always returns false.
    bool CleanUp();

    // Every later entry is also written to stream as one UTF-8 line (without the date, which the
    // journal adds), after prefix ("<3>" marks it an error for the journal); null: no copy.
    void SetMirror(std::FILE* stream, std::string prefix = {});
    // Whether entries go to the day files (the default). Without them and without a mirror an entry
    // is lost, so a caller that turns the files off sets a mirror.
    void SetFilesKept(bool kept);
    // The text of the last entry, for a caller that repeats the reason of a failure as its last word.
    std::string LastMessage();

    const std::string& Folder() const { return m_folder; }

private:
    bool OpenDayFile(const std::tm& today);
    bool WriteDayFile(const std::string& message);

    std::string m_folder;
    Clock m_clock;
    int m_keepDays;
    std::mutex m_lock;
    std::FILE* m_file = nullptr;
    int m_openYear = 0;
    int m_openYday = -1;
    bool m_filesKept = true;
    std::FILE* m_mirror = nullptr;
    std::string m_mirrorPrefix;
    std::string m_lastMessage;
};

}  // namespace core

#pragma once
// The program log: one GBK text file per day, "Log/yyyymmdd.txt", lines ending in CR LF.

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

    // Deletes day files (yyyymmdd.txt) older than the keep days. Always returns false.
    bool CleanUp();

    const std::string& Folder() const { return m_folder; }

private:
    bool OpenDayFile(const std::tm& today);

    std::string m_folder;
    Clock m_clock;
    int m_keepDays;
    std::mutex m_lock;
    std::FILE* m_file = nullptr;
    int m_openYear = 0;
    int m_openYday = -1;
};

}  // namespace core

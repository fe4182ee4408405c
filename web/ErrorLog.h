#pragma once
// The log of request errors. Requests are the outside world's to send, so what they make the log say
// is bounded: each line is cut to a fixed length, a line the same as the one before is counted rather
// than written again, and beyond a few lines a second the rest are only counted. The counts are
// written with the next line that gets through.

#include <cstddef>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "core/LogFile.h"

namespace web {

class TErrorLog {
public:
    static constexpr std::size_t MaxLineBytes = 300;
    static constexpr int MaxLinesPerSecond = 20;

    TErrorLog(core::TLogFile& log, core::Clock clock = core::SystemNow);
    ~TErrorLog();
    TErrorLog(const TErrorLog&) = delete;
    TErrorLog& operator=(const TErrorLog&) = delete;

    // Never throws.
    void Log(std::string_view message);
    // Writes the counts still held.
    void Flush();

    // The text cut to at most maxBytes without splitting a UTF-8 sequence, "..." marking a cut.
    static std::string Cap(std::string_view text, std::size_t maxBytes = MaxLineBytes);

private:
    void FlushLocked();

    core::TLogFile& m_log;
    core::Clock m_clock;
    std::mutex m_mutex;
    std::string m_lastLine;
    long m_repeats = 0;     // of m_lastLine, not written
    long m_suppressed = 0;  // other lines over the budget, not written
    std::time_t m_second = 0;
    int m_linesThisSecond = 0;
};

}  // namespace web

/*
 * Bounds what requests make the log say: each line is capped, a repeat of the last written line is
 * only counted, lines past a per-second budget are only counted, and the next written line, Flush
 * or the destructor writes those counts first.
 */
#include "web/ErrorLog.h"

namespace web {

TErrorLog::TErrorLog(core::TLogFile& log, core::Clock clock) : m_log(log), m_clock(std::move(clock)) {}

TErrorLog::~TErrorLog() {
    Flush();
}

std::string TErrorLog::Cap(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    std::size_t end = maxBytes;
    // Backs off UTF-8 continuation bytes so the cut lands on a lead byte; text[end] exists because
    // text is longer than maxBytes. The result can reach maxBytes plus the three dots.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end)) + "...";
}

void TErrorLog::Log(std::string_view message) {
    try {
        std::string line = Cap(message);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked before the budget, so repeats never use it up.
        if (line == m_lastLine) {
            ++m_repeats;
            return;
        }
        const std::time_t now = m_clock();
        if (now != m_second) {
            m_second = now;
            m_linesThisSecond = 0;
        }
        if (m_linesThisSecond >= MaxLinesPerSecond) {
            ++m_suppressed;
            return;
        }
        FlushLocked();
        ++m_linesThisSecond;
        m_log.Log(line);
        m_lastLine = std::move(line);
    } catch (...) {
        // Out of memory while logging an error: the line is lost, the request goes on.
    }
}

void TErrorLog::Flush() {
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        FlushLocked();
    } catch (...) {
    }
}

void TErrorLog::FlushLocked() {
    if (m_repeats > 0) {
        m_log.Log("(the line above came " + std::to_string(m_repeats) + " more times)");
        m_repeats = 0;
    }
    if (m_suppressed > 0) {
        m_log.Log("(" + std::to_string(m_suppressed) +
                  " more error lines were not written: too many at once)");
        m_suppressed = 0;
        // After dropped lines, a later copy of the last line is written again rather than counted
        // against it.
        m_lastLine.clear();
    }
}

}  // namespace web

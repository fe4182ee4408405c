#pragma once
// A clock that stands still until a test moves it.

#include <atomic>
#include <ctime>
#include <memory>

#include "core/Clock.h"

namespace testsupport {

class FakeClock {
public:
    explicit FakeClock(std::time_t start) : m_now(std::make_shared<std::atomic<std::time_t>>(start)) {}

    core::Clock AsClock() const {
        auto now = m_now;
        return [now] { return now->load(); };
    }
    void Set(std::time_t time) { m_now->store(time); }
    void Advance(std::time_t seconds) { m_now->fetch_add(seconds); }
    std::time_t Now() const { return m_now->load(); }

    // Local time from its parts, as the log and stored dates read it.
    static std::time_t Local(int year, int month, int day, int hour, int minute, int second);

private:
    std::shared_ptr<std::atomic<std::time_t>> m_now;
};

inline std::time_t FakeClock::Local(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

}  // namespace testsupport

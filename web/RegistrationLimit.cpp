/*
 * Counts self-registrations per address over a sliding one-hour window, under one mutex. TryTake
 * stores a timestamp for each accepted registration, GiveBack takes the newest one back off, and a
 * new address first makes room when the table already holds maxAddresses entries.
 */
#include "web/RegistrationLimit.h"

#include <algorithm>

namespace web {

TRegistrationLimit::TRegistrationLimit(unsigned perHour, core::Clock clock, std::size_t maxAddresses)
    : m_perHour(perHour), m_clock(std::move(clock)), m_maxAddresses(std::max<std::size_t>(1, maxAddresses)) {}

bool TRegistrationLimit::TryTake(const std::string& address) {
    // A limit of zero admits every request and never takes the lock or touches the table.
    if (m_perHour == 0) {
        return true;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::time_t now = m_clock();
    // Only a new address can grow the table, because operator[] below inserts it, so room is made
    // first.
    if (m_times.find(address) == m_times.end()) {
        MakeRoom(now);
    }
    std::deque<std::time_t>& times = m_times[address];
    DropExpired(times, now);
    // For example, with perHour 3 and times 0, 600 and 1200, a take at 3000 is refused; at 3600
    // the time 0 expires and the take succeeds.
    if (times.size() >= m_perHour) {
        return false;
    }
    times.push_back(now);
    return true;
}

void TRegistrationLimit::GiveBack(const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_times.find(address);
    if (found != m_times.end() && !found->second.empty()) {
        // The newest time is removed; an unknown or empty address is left alone.
        found->second.pop_back();
    }
}

void TRegistrationLimit::DropExpired(std::deque<std::time_t>& times, std::time_t now) const {
    // Times are appended in clock order, so only the front can be expired. An entry exactly
    // WindowSeconds old counts as expired.
    while (!times.empty() && now - times.front() >= WindowSeconds) {
        times.pop_front();
    }
}

void TRegistrationLimit::MakeRoom(std::time_t now) {
    if (m_times.size() < m_maxAddresses) {
        return;
    }
    for (auto it = m_times.begin(); it != m_times.end();) {
        DropExpired(it->second, now);
        it = it->second.empty() ? m_times.erase(it) : std::next(it);
    }
    if (m_times.size() < m_maxAddresses) {
        return;
    }
    // Addresses left empty by the sweep were erased, so back() is valid here. The address whose
    // latest registration is oldest is evicted, and its count is lost.
    const auto oldest = std::min_element(m_times.begin(), m_times.end(), [](const auto& a, const auto& b) {
        return a.second.back() < b.second.back();
    });
    m_times.erase(oldest);
}

}  // namespace web

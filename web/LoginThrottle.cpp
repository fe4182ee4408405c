#include "web/LoginThrottle.h"

#include <algorithm>

#include "core/AsciiText.h"

namespace web {

namespace {

// User names are unique without regard to case, so "Admin" and "admin" share their failures.
std::string AccountKey(const std::string& userName) {
    return core::LowerAscii(userName);
}

}  // namespace

TLoginThrottle::TLoginThrottle(TLoginThrottleOptions options, core::Clock clock)
    : m_options(options), m_clock(std::move(clock)) {}

std::time_t TLoginThrottle::WaitBefore(const std::string& userName, const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::time_t now = m_clock();
    return std::max(
        Wait(m_accounts, AccountKey(userName), m_options.accountFreeFailures, m_options.accountLockFailures,
             now),
        Wait(m_addresses, address, m_options.addressFreeFailures, m_options.addressLockFailures, now));
}

void TLoginThrottle::Failed(const std::string& userName, const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::time_t now = m_clock();
    Count(m_accounts, AccountKey(userName), now);
    Count(m_addresses, address, now);
}

void TLoginThrottle::Succeeded(const std::string& userName) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Forget(m_accounts, AccountKey(userName));
}

std::time_t TLoginThrottle::Wait(TCounter& counter, const std::string& key, unsigned freeFailures,
                                 unsigned lockFailures, std::time_t now) {
    const auto found = counter.entries.find(key);
    if (found == counter.entries.end()) {
        return 0;
    }
    const TFailures& failures = found->second;
    if (now - failures.last >= m_options.lockOutSeconds) {
        Forget(counter, key);
        return 0;
    }
    if (failures.count < freeFailures) {
        return 0;
    }
    std::time_t required = m_options.lockOutSeconds;
    if (failures.count < lockFailures) {
        const unsigned doublings = std::min(failures.count - freeFailures, 30u);
        required = std::min<std::time_t>(std::time_t{1} << doublings, m_options.longestWait);
    }
    return std::max<std::time_t>(0, failures.last + required - now);
}

void TLoginThrottle::Count(TCounter& counter, const std::string& key, std::time_t now) {
    auto [entry, added] = counter.entries.try_emplace(key);
    TFailures& failures = entry->second;
    if (added) {
        failures.age = counter.ages.insert(counter.ages.end(), key);
    } else {
        counter.ages.splice(counter.ages.end(), counter.ages, failures.age);
        if (now - failures.last >= m_options.lockOutSeconds) {
            failures.count = 0;
        }
    }
    ++failures.count;
    failures.last = now;
    while (counter.entries.size() > m_options.maxEntries) {
        counter.entries.erase(counter.ages.front());
        counter.ages.pop_front();
    }
}

void TLoginThrottle::Forget(TCounter& counter, const std::string& key) {
    const auto found = counter.entries.find(key);
    if (found != counter.entries.end()) {
        counter.ages.erase(found->second.age);
        counter.entries.erase(found);
    }
}

}  // namespace web

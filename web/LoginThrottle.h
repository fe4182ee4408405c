#pragma once
// Slows down and then refuses password guessing: failed logins are counted per account and per
// address; after a few, the next try must wait a growing time, after more the account or address is
// locked out for a while. Memory stays bounded however many names and addresses are tried.

#include <cstddef>
#include <ctime>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/Clock.h"

namespace web {

struct TLoginThrottleOptions {
    // An account gets a few free typing errors, then waits of 1, 2, 4, ... seconds between tries.
    unsigned accountFreeFailures = 3;
    unsigned accountLockFailures = 10;
    // An address may be a classroom behind one NAT, so it gets far more.
    unsigned addressFreeFailures = 20;
    unsigned addressLockFailures = 100;
    std::time_t longestWait = 60;
    // The lock-out, and the time after the last failure when the failures are forgotten.
    std::time_t lockOutSeconds = 15 * 60;
    // Accounts and addresses remembered at most; the ones that failed longest ago go first.
    std::size_t maxEntries = 10000;
};

class TLoginThrottle {
public:
    explicit TLoginThrottle(TLoginThrottleOptions options = {}, core::Clock clock = core::SystemNow);

    // Seconds before a login for this user name from this address may be tried; 0 for now.
    std::time_t WaitBefore(const std::string& userName, const std::string& address);
    void Failed(const std::string& userName, const std::string& address);
    // A right password clears the account's failures; the address keeps its own.
    void Succeeded(const std::string& userName);

private:
    struct TFailures {
        unsigned count = 0;
        std::time_t last = 0;
        std::list<std::string>::iterator age;
    };
    // Failures of one kind (accounts or addresses), the most recent failure last in the age list.
    struct TCounter {
        std::unordered_map<std::string, TFailures> entries;
        std::list<std::string> ages;
    };

    std::time_t Wait(TCounter& counter, const std::string& key, unsigned freeFailures, unsigned lockFailures,
                     std::time_t now);
    void Count(TCounter& counter, const std::string& key, std::time_t now);
    void Forget(TCounter& counter, const std::string& key);

    const TLoginThrottleOptions m_options;
    const core::Clock m_clock;
    std::mutex m_mutex;
    TCounter m_accounts;
    TCounter m_addresses;
};

}  // namespace web

#pragma once
// Slows down and then refuses password guessing without locking out the people it protects. Failed
// logins are counted per (account, address) pair, per account and per address:
// - a pair gets a few free typing errors, then growing waits, then a lock-out; it never delays
//   another account from the same address (a classroom behind one NAT address);
// - an account's count across every address slows down only the addresses that have failed for it,
//   so an attacker elsewhere cannot keep its owner out;
// - an address gets a budget of several hundred failures for every name together.
// Names are kept as a fixed-size digest and the tables are capped in entries and in bytes, so memory
// stays bounded whatever is sent; names that are not accounts go first when a table is full.

#include <cstddef>
#include <ctime>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/Clock.h"

namespace web {

struct TLoginThrottleOptions {
    // One account from one address: a few free typing errors, then waits of 1, 2, 4, ... seconds
    // between tries, then the lock-out.
    unsigned pairFreeFailures = 3;
    unsigned pairLockFailures = 10;
    // One account from every address together; applies only to addresses that failed for it.
    unsigned accountFreeFailures = 10;
    unsigned accountLockFailures = 100;
    // One address for every name together: a class of 60 behind one NAT address typing wrongly five
    // times each stays within the free part.
    unsigned addressFreeFailures = 300;
    unsigned addressLockFailures = 500;
    std::time_t longestWait = 60;
    // The lock-out, and the time after the last failure when the failures are forgotten.
    std::time_t lockOutSeconds = 15 * 60;
    // Entries of each table (pairs, accounts, addresses) at most, and their bytes at most.
    std::size_t maxEntries = 10000;
    std::size_t maxBytes = 4 * 1024 * 1024;
};

class TLoginThrottle {
public:
    explicit TLoginThrottle(TLoginThrottleOptions options = {}, core::Clock clock = core::SystemNow);

    // Seconds before a login for this user name from this address may be tried; 0 for now.
    std::time_t WaitBefore(const std::string& userName, const std::string& address);
    // isAccount: the name is a registered account (its entries are kept longest).
    void Failed(const std::string& userName, const std::string& address, bool isAccount);
    // A right password clears the failures of the pair; the account's other addresses and the
    // address's other names keep theirs.
    void Succeeded(const std::string& userName, const std::string& address);

    // The bytes the tables hold by their own count (keys and per-entry bookkeeping).
    std::size_t TableBytes() const;
    std::size_t EntryCount() const;

private:
    struct TFailures {
        unsigned count = 0;
        std::time_t last = 0;
        bool account = false;
        std::list<std::string>::iterator age;
    };
    // Failures of one kind, the most recent failure last in each age list; entries of names that are
    // not accounts in their own list, which is emptied first when the table is full.
    struct TCounter {
        std::unordered_map<std::string, TFailures> entries;
        std::list<std::string> guestAges;
        std::list<std::string> accountAges;
        std::size_t bytes = 0;
    };

    std::time_t Wait(TCounter& counter, const std::string& key, unsigned freeFailures, unsigned lockFailures,
                     std::time_t now);
    void Count(TCounter& counter, const std::string& key, bool isAccount, std::time_t now);
    void Forget(TCounter& counter, const std::string& key);
    void Evict(TCounter& counter);
    bool HasFailed(TCounter& counter, const std::string& key, std::time_t now);

    const TLoginThrottleOptions m_options;
    const core::Clock m_clock;
    mutable std::mutex m_mutex;
    TCounter m_pairs;
    TCounter m_accounts;
    TCounter m_addresses;
};

}  // namespace web

#include "web/LoginThrottle.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "core/AsciiText.h"

namespace web {

namespace {

// What one entry costs besides its key: the hash node, the age list's node with its copy of the key
// and the counts. An estimate on the high side, so the byte cap holds.
constexpr std::size_t EntryOverheadBytes = 160;
constexpr std::size_t DigestBytes = 16;
// A peer address is at most 45 characters; anything longer is cut, never stored whole.
constexpr std::size_t MaxAddressBytes = 64;

// User names are unique without regard to case, so "Admin" and "admin" share their failures. The
// name itself is never kept: a 1 MB name costs 16 bytes like any other.
std::string AccountKey(const std::string& userName) {
    const std::string lower = core::LowerAscii(userName);
    std::string digest(DigestBytes, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(lower.data()), lower.size(), nullptr, 0);
    return digest;
}

std::string AddressKey(const std::string& address) {
    return address.substr(0, MaxAddressBytes);
}

std::string PairKey(const std::string& accountKey, const std::string& address) {
    return accountKey + AddressKey(address);
}

std::size_t EntryBytes(const std::string& key) {
    return 2 * key.size() + EntryOverheadBytes;
}

}  // namespace

TLoginThrottle::TLoginThrottle(TLoginThrottleOptions options, core::Clock clock)
    : m_options(options), m_clock(std::move(clock)) {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium cannot be initialised");
    }
}

std::time_t TLoginThrottle::WaitBefore(const std::string& userName, const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::time_t now = m_clock();
    const std::string account = AccountKey(userName);
    const std::string pair = PairKey(account, address);
    std::time_t wait = Wait(m_addresses, AddressKey(address), m_options.addressFreeFailures,
                            m_options.addressLockFailures, now);
    if (!HasFailed(m_pairs, pair, now)) {
        // An address that never failed for this account is not held up by failures elsewhere.
        return wait;
    }
    wait = std::max(wait, Wait(m_pairs, pair, m_options.pairFreeFailures, m_options.pairLockFailures, now));
    return std::max(
        wait, Wait(m_accounts, account, m_options.accountFreeFailures, m_options.accountLockFailures, now));
}

void TLoginThrottle::Failed(const std::string& userName, const std::string& address, bool isAccount) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::time_t now = m_clock();
    const std::string account = AccountKey(userName);
    Count(m_pairs, PairKey(account, address), isAccount, now);
    Count(m_accounts, account, isAccount, now);
    Count(m_addresses, AddressKey(address), false, now);
}

void TLoginThrottle::Succeeded(const std::string& userName, const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Forget(m_pairs, PairKey(AccountKey(userName), address));
}

std::size_t TLoginThrottle::TableBytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pairs.bytes + m_accounts.bytes + m_addresses.bytes;
}

std::size_t TLoginThrottle::EntryCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pairs.entries.size() + m_accounts.entries.size() + m_addresses.entries.size();
}

bool TLoginThrottle::HasFailed(TCounter& counter, const std::string& key, std::time_t now) {
    const auto found = counter.entries.find(key);
    if (found == counter.entries.end()) {
        return false;
    }
    if (now - found->second.last >= m_options.lockOutSeconds) {
        Forget(counter, key);
        return false;
    }
    return true;
}

std::time_t TLoginThrottle::Wait(TCounter& counter, const std::string& key, unsigned freeFailures,
                                 unsigned lockFailures, std::time_t now) {
    if (!HasFailed(counter, key, now)) {
        return 0;
    }
    const TFailures& failures = counter.entries.find(key)->second;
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

void TLoginThrottle::Count(TCounter& counter, const std::string& key, bool isAccount, std::time_t now) {
    auto [entry, added] = counter.entries.try_emplace(key);
    TFailures& failures = entry->second;
    if (added) {
        failures.account = isAccount;
        auto& ages = isAccount ? counter.accountAges : counter.guestAges;
        failures.age = ages.insert(ages.end(), key);
        counter.bytes += EntryBytes(key);
    } else {
        auto& from = failures.account ? counter.accountAges : counter.guestAges;
        failures.account = failures.account || isAccount;
        auto& to = failures.account ? counter.accountAges : counter.guestAges;
        to.splice(to.end(), from, failures.age);
        if (now - failures.last >= m_options.lockOutSeconds) {
            failures.count = 0;
        }
    }
    ++failures.count;
    failures.last = now;
    Evict(counter);
}

// Names that are not accounts go first, oldest failure first: a flood of made-up names never
// pushes out what a real account has counted while any of them is left.
void TLoginThrottle::Evict(TCounter& counter) {
    while (counter.entries.size() > 1 &&
           (counter.entries.size() > m_options.maxEntries || counter.bytes > m_options.maxBytes)) {
        const auto& ages = counter.guestAges.empty() ? counter.accountAges : counter.guestAges;
        const std::string oldest = ages.front();  // a copy: Forget erases the list's own
        Forget(counter, oldest);
    }
}

void TLoginThrottle::Forget(TCounter& counter, const std::string& key) {
    const auto found = counter.entries.find(key);
    if (found == counter.entries.end()) {
        return;
    }
    auto& ages = found->second.account ? counter.accountAges : counter.guestAges;
    ages.erase(found->second.age);
    counter.bytes -= EntryBytes(key);
    counter.entries.erase(found);
}

}  // namespace web

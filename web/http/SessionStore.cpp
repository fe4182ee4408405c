#include "web/http/SessionStore.h"

#include <sodium.h>

#include <stdexcept>

namespace web {

SessionStore::SessionStore(SessionStoreOptions options, core::Clock clock)
    : m_options(options), m_clock(std::move(clock)) {
    if (m_options.maxSessions == 0) {
        m_options.maxSessions = 1;
    }
    if (m_options.maxSessionsPerAddress == 0) {
        m_options.maxSessionsPerAddress = 1;
    }
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

std::shared_ptr<Session> SessionStore::Find(const std::string& id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::time_t now = m_clock();
    DropExpiredLocked(now);
    auto found = m_entries.find(id);
    if (found == m_entries.end()) {
        return nullptr;
    }
    if (ExpiredAt(found->second, now)) {
        // Only reachable when the clock went backwards; the order of m_recency is by touch.
        EraseLocked(found);
        return nullptr;
    }
    found->second.lastAccess = now;
    m_recency.splice(m_recency.begin(), m_recency, found->second.recency);
    return found->second.session;
}

std::shared_ptr<Session> SessionStore::Create(const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Insert({}, m_clock(), address);
}

std::shared_ptr<Session> SessionStore::Renew(const std::string& id, bool keepValues,
                                             const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::time_t now = m_clock();
    Session::Values values;
    auto found = m_entries.find(id);
    if (found != m_entries.end()) {
        if (keepValues && !ExpiredAt(found->second, now)) {
            values = found->second.session->Snapshot();
        }
        EraseLocked(found);
    }
    return Insert(std::move(values), now, address);
}

void SessionStore::End(const std::string& id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(id);
    if (found != m_entries.end()) {
        EraseLocked(found);
    }
}

std::size_t SessionStore::Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    DropExpiredLocked(m_clock());
    return m_entries.size();
}

std::string SessionStore::NewId() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::shared_ptr<Session> SessionStore::Insert(Session::Values values, std::time_t now,
                                              const std::string& address) {
    DropExpiredLocked(now);
    EvictForLocked(address);
    std::string id = NewId();
    while (m_entries.count(id) != 0) {
        id = NewId();
    }
    auto session = std::make_shared<Session>(id, std::move(values));
    m_recency.push_front(id);
    m_entries.emplace(id, Entry{session, now, m_recency.begin(), address});
    ++m_perAddress[address];
    return session;
}

// New sessions are made only at login (an expensive password check) or for a visitor who asks for
// one, so a scan of the store when it is full costs little next to what made the session.
void SessionStore::EvictForLocked(const std::string& address) {
    auto count = m_perAddress.find(address);
    if (!address.empty() && count != m_perAddress.end() && count->second >= m_options.maxSessionsPerAddress) {
        EraseLocked(EvictionCandidateLocked(&address));
    }
    while (m_entries.size() >= m_options.maxSessions) {
        EraseLocked(EvictionCandidateLocked(nullptr));
    }
}

SessionStore::EntryMap::iterator SessionStore::EvictionCandidateLocked(const std::string* address) {
    auto oldest = m_entries.end();
    for (auto id = m_recency.rbegin(); id != m_recency.rend(); ++id) {
        auto entry = m_entries.find(*id);
        if (address != nullptr && entry->second.address != *address) {
            continue;
        }
        if (!entry->second.session->Has("UserID")) {
            return entry;
        }
        if (oldest == m_entries.end()) {
            oldest = entry;
        }
    }
    return oldest;
}

void SessionStore::EraseLocked(EntryMap::iterator entry) {
    auto count = m_perAddress.find(entry->second.address);
    if (count != m_perAddress.end() && --count->second == 0) {
        m_perAddress.erase(count);
    }
    m_recency.erase(entry->second.recency);
    m_entries.erase(entry);
}

// The least recently used sessions sit at the back, so expired ones are found without a scan.
void SessionStore::DropExpiredLocked(std::time_t now) {
    while (!m_recency.empty()) {
        auto oldest = m_entries.find(m_recency.back());
        if (!ExpiredAt(oldest->second, now)) {
            return;
        }
        EraseLocked(oldest);
    }
}

bool SessionStore::ExpiredAt(const Entry& entry, std::time_t now) const {
    return now - entry.lastAccess >= m_options.idleSeconds;
}

}  // namespace web

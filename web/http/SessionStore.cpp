/*
 * Maps each id to an entry that holds the session, its last access time and its node in a recency
 * list, most recently touched first. Public methods take m_mutex; Insert, EraseLocked and
 * DropExpiredLocked expect it to be held already. Find, Count and Insert drop expired sessions
 * from the back of the list. Sessions are handed out as shared pointers, so one erased from the
 * store stays usable by whoever still holds it.
 */
#include "web/http/SessionStore.h"

#include <sodium.h>

#include <stdexcept>

namespace web {

SessionStore::SessionStore(SessionStoreOptions options, core::Clock clock)
    : m_options(options), m_clock(std::move(clock)) {
    // With a limit of zero, Insert's eviction loop would try to evict from an empty store; a limit
    // of one always leaves room.
    if (m_options.maxSessions == 0) {
        m_options.maxSessions = 1;
    }
    // sodium_init must succeed before NewId's randombytes_buf is used.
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
    // splice moves the node without invalidating it, so the iterator stored in the entry stays
    // valid.
    m_recency.splice(m_recency.begin(), m_recency, found->second.recency);
    return found->second.session;
}

std::shared_ptr<Session> SessionStore::Create() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Insert({}, m_clock());
}

std::shared_ptr<Session> SessionStore::Renew(const std::string& id, bool keepValues) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::time_t now = m_clock();
    Session::Values values;
    auto found = m_entries.find(id);
    if (found != m_entries.end()) {
        // An expired session's values are not carried over, but its entry is erased either way.
        if (keepValues && !ExpiredAt(found->second, now)) {
            values = found->second.session->Snapshot();
        }
        EraseLocked(found);
    }
    return Insert(std::move(values), now);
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
    // 16 bytes give 32 hex digits, plus the terminating NUL for the 33-byte buffer.
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::shared_ptr<Session> SessionStore::Insert(Session::Values values, std::time_t now) {
    DropExpiredLocked(now);
    // Evicts from the back, least recently used first, until the new session fits.
    while (m_entries.size() >= m_options.maxSessions) {
        EraseLocked(m_entries.find(m_recency.back()));
    }
    std::string id = NewId();
    while (m_entries.count(id) != 0) {
        id = NewId();
    }
    auto session = std::make_shared<Session>(id, std::move(values));
    m_recency.push_front(id);
    m_entries.emplace(id, Entry{session, now, m_recency.begin()});
    return session;
}

void SessionStore::EraseLocked(std::unordered_map<std::string, Entry>::iterator entry) {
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
    // With idleSeconds 900, a session last touched at 1000 is still live at 1899 and expired at
    // 1900.
    return now - entry.lastAccess >= m_options.idleSeconds;
}

}  // namespace web

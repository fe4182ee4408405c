#pragma once
// The server-side sessions, found by the id in the cookie "IDHTTPSESSIONID". A session ends after
// an idle time without a request; the store holds a bounded number and drops the least recently used
// one when full, so a flood of new sessions cannot exhaust memory.

#include <cstddef>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/Clock.h"
#include "web/http/Session.h"

namespace web {

struct SessionStoreOptions {
    std::time_t idleSeconds = 900;
    std::size_t maxSessions = 100000;
};

class SessionStore {
public:
    static constexpr const char* CookieName = "IDHTTPSESSIONID";

    explicit SessionStore(SessionStoreOptions options = {}, core::Clock clock = core::SystemNow);
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    // The live session of that id, its idle time restarted; null when unknown or timed out.
    std::shared_ptr<Session> Find(const std::string& id);
    // A new empty session with a fresh random id.
    std::shared_ptr<Session> Create();
    // Ends the session of that id (if any) and returns a new one under a fresh id, carrying the old
    // values when keepValues. Used at login, so an id known before the login is worth nothing after.
    std::shared_ptr<Session> Renew(const std::string& id, bool keepValues);
    // Ends the session of that id; unknown ids are ignored.
    void End(const std::string& id);
    std::size_t Count();

    // 128 random bits from libsodium as 32 hex digits.
    static std::string NewId();

private:
    struct Entry {
        std::shared_ptr<Session> session;
        std::time_t lastAccess;
        std::list<std::string>::iterator recency;
    };

    std::shared_ptr<Session> Insert(Session::Values values, std::time_t now);
    void EraseLocked(std::unordered_map<std::string, Entry>::iterator entry);
    void DropExpiredLocked(std::time_t now);
    bool ExpiredAt(const Entry& entry, std::time_t now) const;

    SessionStoreOptions m_options;
    core::Clock m_clock;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    std::list<std::string> m_recency;  // most recently used first
};

}  // namespace web

#include "web/http/SessionHandle.h"

namespace web {

namespace {

// Lax keeps the cookie on a link followed from another site (a shared topic link) but not on a
// cross-site post; HttpOnly keeps it away from page scripts.
constexpr const char* CookieAttributes = "; Path=/; HttpOnly; SameSite=Lax";

}  // namespace

SessionHandle::SessionHandle(SessionStore& store, const std::string& cookieId) : m_store(store) {
    if (!cookieId.empty()) {
        m_session = m_store.Find(cookieId);
    }
}

Session& SessionHandle::Start() {
    if (!m_session) {
        m_session = m_store.Create();
        m_idChanged = true;
    }
    return *m_session;
}

Session& SessionHandle::Restart() {
    Logout();
    return Start();
}

Session& SessionHandle::Renew(bool keepValues) {
    m_session = m_store.Renew(m_session ? m_session->Id() : std::string{}, keepValues);
    m_idChanged = true;
    return *m_session;
}

void SessionHandle::Logout() {
    if (m_session) {
        m_store.End(m_session->Id());
        m_session.reset();
        m_ended = true;
    }
    m_idChanged = false;
}

std::string SessionHandle::Get(const std::string& key) const {
    return m_session ? m_session->Get(key) : "";
}

void SessionHandle::Set(const std::string& key, std::string value) {
    Start().Set(key, std::move(value));
}

std::optional<std::string> SessionHandle::SetCookieValue() const {
    if (m_idChanged && m_session) {
        return std::string(SessionStore::CookieName) + "=" + m_session->Id() + CookieAttributes;
    }
    if (m_ended) {
        return std::string(SessionStore::CookieName) + "=; Max-Age=0" + CookieAttributes;
    }
    return std::nullopt;
}

}  // namespace web

#pragma once
// A request's view of its session. The session behind the request's cookie is looked up (and its
// idle time restarted) when the handle is made; a new one is created only when the handler asks for
// it. Afterwards the server asks SetCookieValue() for the cookie to send.

#include <memory>
#include <optional>
#include <string>

#include "web/http/Session.h"
#include "web/http/SessionStore.h"

namespace web {

class SessionHandle {
public:
    // cookieId: the value of the request's session cookie, empty when it sent none.
    SessionHandle(SessionStore& store, const std::string& cookieId);

    bool Exists() const { return m_session != nullptr; }
    // The request's session, null when it has none.
    const std::shared_ptr<Session>& Current() const { return m_session; }
    // The request's session, created when it has none.
    Session& Start();
    // Ends the request's session (if any) and starts a new empty one, as a fresh login page needs.
    Session& Restart();
    // A new id for the session (at login), with or without the old values.
    Session& Renew(bool keepValues);
    // Ends the session; the browser is told to forget the cookie.
    void Logout();

    // Empty when there is no session or no such value.
    std::string Get(const std::string& key) const;
    // Starts a session when there is none.
    void Set(const std::string& key, std::string value);

    // The Set-Cookie header value this request must send: a new id after Start/Restart/Renew, an
    // expired cookie after Logout, nothing when the session did not change.
    std::optional<std::string> SetCookieValue() const;

private:
    SessionStore& m_store;
    std::shared_ptr<Session> m_session;
    bool m_idChanged = false;
    bool m_ended = false;
};

}  // namespace web

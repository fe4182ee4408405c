#pragma once
// The respondents' own pages: login, logout, registration and the user's information with the
// topics answered and their stored result pages. Passwords are checked against salted hashes.

#include <optional>
#include <string>

#include "core/SqliteDB.h"
#include "core/UserAccountRules.h"
#include "web/LoginThrottle.h"
#include "web/RegistrationLimit.h"
#include "web/http/HttpRequest.h"

namespace web {

class TQuestionnaire;
class SessionHandle;

// Logs the session's user out: the user's values go, "Status" becomes "Offline"; the session stays.
void LogoutSession(SessionHandle& session);

// A user page's answer: a redirect, or a page (UTF-8, still with the navigation placeholders).
struct TUserPageResult {
    std::string redirect;
    std::string page;
    std::string setCookie;  // a Set-Cookie value to send with it, if any

    static TUserPageResult Redirect(std::string location, std::string cookie = {}) {
        return {std::move(location), {}, std::move(cookie)};
    }
    static TUserPageResult Page(std::string html) { return {{}, std::move(html), {}}; }
};

class TUserPages {
public:
    static constexpr size_t MaxUserNameLength = core::MaxUserNameLength;
    static constexpr size_t MinPasswordLength = core::MinPasswordLength;

    // registrationsPerHour: self-registrations one address may make in any hour (0: no limit).
    TUserPages(TQuestionnaire& engine, bool allowRegistration, TLoginThrottleOptions throttle = {},
               core::Clock clock = core::SystemNow, unsigned registrationsPerHour = 10);

    // The page of a lower-case document name ("login.htm", ...), nothing when it is not a user page.
    std::optional<TUserPageResult> Handle(const HttpRequest& request, const std::string& path);

    bool RegistrationAllowed() const { return m_allowRegistration; }
    // Only while the service is stopped: requests read it without a lock.
    void SetRegistrationAllowed(bool allowed) { m_allowRegistration = allowed; }

private:
    TUserPageResult Login(const HttpRequest& request);
    TUserPageResult Logout(const HttpRequest& request);
    TUserPageResult Register(const HttpRequest& request);
    TUserPageResult UserInfo(const HttpRequest& request);
    TUserPageResult UserTopics(const HttpRequest& request, const std::string& pageTemplate);
    TUserPageResult UserAnswer(const HttpRequest& request);

    // The user's id when the request's session is logged in, nothing otherwise.
    std::optional<std::int64_t> LoggedInUser(const HttpRequest& request) const;
    // Sends a logged-out visitor to the login page, remembering where to come back to.
    TUserPageResult AskForLogin(const HttpRequest& request, const std::string& returnTo) const;
    // Logs the user in on a fresh session id and returns to the page that asked for the login.
    TUserPageResult CompleteLogin(const HttpRequest& request, std::int64_t userId,
                                  const std::string& userName, const std::string& userType);
    std::string RegisterError(const HttpRequest& request);
    // Stores the account of a registration form; 0 when its name is taken.
    std::int64_t AddUser(const HttpRequest& request);
    static bool NameIsTaken(core::TSqliteConnection& connection, const std::string& userName);
    void LoginFailed(const std::string& userName, const std::string& address, bool isAccount);
    TUserPageResult LoginForm(const std::string& hint, const std::string& userName = {}) const;
    TUserPageResult RegisterForm(const std::string& hint) const;

    TQuestionnaire& m_engine;
    bool m_allowRegistration;
    TLoginThrottle m_throttle;
    TRegistrationLimit m_registrations;
};

}  // namespace web

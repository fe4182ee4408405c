#include "web/UserPages.h"

#include <algorithm>

#include "core/AsciiText.h"
#include "core/DateText.h"
#include "core/Encodings.h"
#include "core/Gbk.h"
#include "core/ListText.h"
#include "core/NumberText.h"
#include "core/PasswordHash.h"
#include "core/TextEscaping.h"
#include "core/UserAccountRules.h"
#include "core/marking/MarkStore.h"
#include "web/AnswerGrader.h"
#include "web/Questionnaire.h"
#include "web/ReturnPage.h"
#include "web/http/SessionHandle.h"

namespace web {

namespace {

constexpr const char* HintPlaceholder = "#提示#";
constexpr const char* ContentPlaceholder = "#内容#";
constexpr const char* UserInfoPlaceholder = "#用户信息#";

constexpr const char* WrongLogin = "用户名或密码错误。";
constexpr const char* LogoutForm =
    "<form method=\"post\" action=\"Logout.htm\"><p>要退出当前登录的账号吗？</p>"
    "<p><button type=\"submit\" name=\"btnLogout\">退出登录</button></p></form>";
// The login template's link to the registration form.
constexpr const char* RegisterLink = " <a href=\"Register.htm\">注册新用户</a>";
constexpr std::size_t MaxLoggedNameBytes = 64;
// Far beyond the 20 characters an account's name may have, also for names typed into the table
// browser, which keeps no length.
constexpr std::size_t MaxLookedUpNameBytes = 1024;

std::string Fill(const TCachedPage& page, std::string_view placeholder, std::string_view value) {
    std::string html = page.Utf8;
    core::ReplaceAll(html, placeholder, value);
    return html;
}

std::string Row(const std::string& name, const std::string& value) {
    return "<tr><td class=\"name\">" + name + "</td><td>" + core::HtmlEscape(value) + "</td></tr>";
}

std::optional<std::int64_t> ToId(const std::string& text) {
    const auto value = core::ParseInteger(text);
    return value && *value > 0 ? value : std::nullopt;
}

// The marks below the stored result (core::marking::MarksSectionHtml); a failure to read them is
// logged and leaves the page without them.
std::string MarksSection(core::TSqliteDB& db, std::int64_t joinUserId) {
    try {
        return core::marking::MarksSectionHtml(db.Connection(), joinUserId);
    } catch (const std::exception& error) {
        db.Log().Log(error.what());
        return {};
    }
}

// The name as typed, cut short; never the password.
std::string LoggedName(const std::string& userName) {
    std::size_t cut = std::min(userName.size(), MaxLoggedNameBytes);
    while (cut < userName.size() && (static_cast<unsigned char>(userName[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return userName.substr(0, cut);
}

}  // namespace

void LogoutSession(SessionHandle& session) {
    if (!session.Exists()) {
        return;
    }
    session.Current()->Update([](Session::Values& values) {
        values.erase("UserID");
        values.erase("UserName");
        values.erase("UserType");
        values["Status"] = "Offline";
    });
}

TUserPages::TUserPages(TQuestionnaire& engine, bool allowRegistration, TLoginThrottleOptions throttle,
                       core::Clock clock, unsigned registrationsPerHour)
    : m_engine(engine),
      m_allowRegistration(allowRegistration),
      m_throttle(throttle, clock),
      m_registrations(registrationsPerHour, clock) {}

std::optional<TUserPageResult> TUserPages::Handle(const HttpRequest& request, const std::string& path) {
    if (path == "login.htm") {
        return Login(request);
    }
    if (path == "logout.htm") {
        return Logout(request);
    }
    if (path == "register.htm") {
        return Register(request);
    }
    if (path == "userinfo.htm") {
        return UserInfo(request);
    }
    if (path == "usertopicinfo.htm") {
        return UserTopics(request, "UserTopicInfo.htm");
    }
    if (path == "useranswerinfo.htm") {
        return UserAnswer(request);
    }
    return std::nullopt;
}

TUserPageResult TUserPages::LoginForm(const std::string& hint, const std::string& userName) const {
    std::string html = Fill(m_engine.LoginPage(), HintPlaceholder, core::HtmlEscape(hint));
    // A refused login keeps the name as typed, so only the password is typed again. A name longer
    // than any account's is not sent back: the form's body may hold 64 KB of it.
    core::ReplaceAll(html, "#用户名#", userName.size() <= 256 ? core::HtmlEscape(userName) : std::string());
    if (!m_allowRegistration) {
        // A link to a page that only says registration is off would mislead: the form goes without it.
        core::ReplaceAll(html, RegisterLink, "");
    }
    return TUserPageResult::Page(std::move(html));
}

TUserPageResult TUserPages::RegisterForm(const std::string& hint) const {
    return TUserPageResult::Page(Fill(m_engine.RegisterPage(), HintPlaceholder, core::HtmlEscape(hint)));
}

namespace {

// The account of a typed name: its row holds the name as PlainTextToStored makes it; a row written
// before "&" was escaped holds a name with "&" as typed, and is that account only when it reads back
// as the typed name (an older row "李&#128512;" is 李😀, never the typed text "李&#128512;").
std::unique_ptr<core::TSqliteTable> FindAccount(core::TSqliteDB& database, const std::string& userName) {
    constexpr const char* Lookup =
        "SELECT UserID, Username, Password, Permission FROM User WHERE Username = ? ORDER BY UserID LIMIT 1;";
    auto user = database.Query(Lookup, {core::PlainTextToStored(userName)});
    if (user && user->RowCount() > 0) {
        return user;
    }
    if (userName.find('&') == std::string::npos) {
        return nullptr;
    }
    user = database.Query(Lookup, {userName});
    if (user && user->RowCount() > 0 &&
        core::StoredTextToPlain(user->FieldAsString("Username")) == userName) {
        return user;
    }
    return nullptr;
}

// Older pages posted GBK, and a browser sends a character GBK lacks as "&#NNNN;": an account made
// that way holds the hash of the password with those references. Tried only when the first check
// fails and the password holds such a character.
bool PasswordMatches(const std::string& password, const std::string& hash) {
    if (core::VerifyPassword(password, hash)) {
        return true;
    }
    const std::string asGbkFormSentIt = core::GbkToUtf8Lenient(core::Utf8ToGbk(password));
    return asGbkFormSentIt != password && core::VerifyPassword(asGbkFormSentIt, hash);
}

std::string Stored(const HttpRequest& request, const char* field) {
    return core::PlainTextToStored(request.Parameter(field));
}

}  // namespace

TUserPageResult TUserPages::Login(const HttpRequest& request) {
    if (request.Method() != "POST") {
        // Sent here by a login-only questionnaire: say why a login is asked for.
        return LoginForm(TReturnPage::IsTopic(TReturnPage::Of(request)) ? "此问卷需要登录后作答" : "");
    }
    const std::string userName = request.Parameter("UserName");
    const std::string password = request.Parameter("Password");
    if (userName.empty() || password.empty()) {
        return LoginForm("请输入用户名和密码。", userName);
    }
    // Checked before the password, so a refused try tells nothing and costs no hashing.
    if (const std::time_t wait = m_throttle.WaitBefore(userName, request.PeerIp()); wait > 0) {
        m_engine.Log().Log("Login throttled for user name \"" + LoggedName(userName) + "\" from " +
                           request.PeerIp() + ": " + std::to_string(wait) + " s to wait");
        return LoginForm("登录失败次数过多，请 " + std::to_string(wait) + " 秒后再试。", userName);
    }
    if (userName.size() > MaxLookedUpNameBytes) {
        // No account has such a name (the rules allow 20 characters), and that is no secret: it is
        // counted as a failure without a look-up or a hash, so a flood of them is answered at once
        // and holds no memory while it waits for the hashing.
        LoginFailed(userName, request.PeerIp(), false);
        return LoginForm(WrongLogin);
    }
    auto user = FindAccount(m_engine.Database(), userName);
    if (!user) {
        // The same effort and the same answer as a wrong password: a name's existence is not told.
        core::VerifyAgainstDummyHash(password);
        LoginFailed(userName, request.PeerIp(), false);
        return LoginForm(WrongLogin, userName);
    }
    if (!PasswordMatches(password, user->FieldAsString("Password"))) {
        LoginFailed(userName, request.PeerIp(), true);
        return LoginForm(WrongLogin, userName);
    }
    m_throttle.Succeeded(userName, request.PeerIp());
    return CompleteLogin(request, user->FieldAsInteger("UserID"),
                         core::StoredTextToPlain(user->FieldAsString("Username")),
                         user->FieldAsString("Permission"));
}

void TUserPages::LoginFailed(const std::string& userName, const std::string& address, bool isAccount) {
    m_throttle.Failed(userName, address, isAccount);
    m_engine.Log().Log("Failed login for user name \"" + LoggedName(userName) + "\" from " + address);
}

TUserPageResult TUserPages::CompleteLogin(const HttpRequest& request, std::int64_t userId,
                                          const std::string& userName, const std::string& userType) {
    SessionHandle& handle = request.Session();
    // A new id at login: an id someone learnt before the login is worth nothing afterwards.
    Session& session = handle.Renew(true);
    std::string returnTo;
    session.Update([&](Session::Values& values) {
        values["UserID"] = std::to_string(userId);
        values["UserName"] = userName;
        values["UserType"] = userType;
        values["Status"] = "Online";
        returnTo = values["URL"];
        values.erase("URL");
    });
    if (returnTo.empty()) {
        returnTo = TReturnPage::Of(request);
    }
    const std::string forget = request.Cookie(TReturnPage::CookieName).empty() ? "" : TReturnPage::Forget();
    return TUserPageResult::Redirect(returnTo.empty() ? "/" : returnTo, forget);
}

// Logging out changes the session, so it takes a POST (which the dispatcher has checked to come
// from our own pages): a link or a picture on another site must not log a respondent out. The
// address itself, opened by a link or typed, shows the button that sends that POST.
TUserPageResult TUserPages::Logout(const HttpRequest& request) {
    if (request.Method() != "POST") {
        return TUserPageResult::Page(TQuestionnaire::FillTemplate(
            m_engine.Template("Result.htm"),
            {{"#标题#", "退出登录"}, {"#子标题#", "退出登录"}, {"#内容#", LogoutForm}}));
    }
    LogoutSession(request.Session());
    return TUserPageResult::Redirect("/");
}

std::string TUserPages::RegisterError(const HttpRequest& request) {
    const std::string userName = request.Parameter("UserName");
    const std::string password = request.Parameter("Password");
    if (userName.empty() || password.empty()) {
        return "请输入用户名和密码。";
    }
    if (!core::IsAcceptableUserName(userName)) {
        return "用户名不能含有控制字符，首尾也不能有空格。";
    }
    if (core::Utf8CharacterCount(userName) > MaxUserNameLength) {
        return "用户名不能超过 20 个字符。";
    }
    if (core::Utf8CharacterCount(password) < MinPasswordLength) {
        return std::string(core::PasswordTooShort);
    }
    if (core::Utf8CharacterCount(password) > core::MaxPasswordLength) {
        return "密码不能超过 " + std::to_string(core::MaxPasswordLength) + " 个字符。";
    }
    if (password != request.Parameter("Password2")) {
        return "两次输入的密码不一致。";
    }
    const std::string sex = request.Parameter("Sex");
    if (!sex.empty() && sex != "男" && sex != "女") {
        return "性别只能是“男”或“女”。";
    }
    for (const char* field : {"Name", "Nickname", "Unit", "EMail", "Phone"}) {
        if (const std::string fault = core::UserFieldLengthFault(field, request.Parameter(field));
            !fault.empty()) {
            return fault + "。";
        }
    }
    return {};
}

bool TUserPages::NameIsTaken(core::TSqliteConnection& connection, const std::string& userName) {
    // One account per name without regard to case. The database compares GBK bytes, where lower()
    // may also fold a trail byte, so its candidates are compared again here.
    // Names are compared as typed: a row written before "&" was escaped holds the name itself.
    const auto candidates = connection.GetTable(
        "SELECT Username FROM User WHERE lower(Username) = lower(?) OR lower(Username) = lower(?);",
        {core::PlainTextToStored(userName), userName});
    for (; !candidates->Eof(); candidates->Next()) {
        if (core::LowerAscii(core::StoredTextToPlain(candidates->FieldAsString(0))) ==
            core::LowerAscii(userName)) {
            return true;
        }
    }
    return false;
}

TUserPageResult TUserPages::Register(const HttpRequest& request) {
    if (!m_allowRegistration) {
        return RegisterForm("本站未开放注册，请与管理员联系。");
    }
    if (request.Method() != "POST") {
        return RegisterForm("");
    }
    if (const std::string error = RegisterError(request); !error.empty()) {
        return RegisterForm(error);
    }
    if (!m_registrations.TryTake(request.PeerIp())) {
        m_engine.Log().Log("Registration refused for " + request.PeerIp() + ": " +
                           std::to_string(m_registrations.PerHour()) + " accounts in the last hour");
        return RegisterForm("同一地址每小时最多注册 " + std::to_string(m_registrations.PerHour()) +
                            " 个账号，请稍后再试。");
    }
    const std::string userName = request.Parameter("UserName");
    std::int64_t userId = 0;
    try {
        userId = AddUser(request);
    } catch (...) {
        m_registrations.GiveBack(request.PeerIp());
        throw;
    }
    if (userId == 0) {
        m_registrations.GiveBack(request.PeerIp());
        return RegisterForm("用户名已被注册，请换一个。");
    }
    return CompleteLogin(request, userId, userName, "0");
}

std::int64_t TUserPages::AddUser(const HttpRequest& request) {
    const std::string userName = request.Parameter("UserName");
    const std::string hash = core::HashPassword(request.Parameter("Password"));
    core::TSqliteConnection& connection = m_engine.Database().Connection();
    std::int64_t userId = 0;
    {
        core::TTransaction transaction(connection);
        if (NameIsTaken(connection, userName)) {
            return 0;
        }
        connection.Execute(
            "INSERT INTO User (Username, Password, Name, Nickname, Sex, Unit, EMail, Phone, IP, CreateDate, "
            "Permission) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0);",
            {core::PlainTextToStored(userName), hash, Stored(request, "Name"), Stored(request, "Nickname"),
             request.Parameter("Sex"), Stored(request, "Unit"), Stored(request, "EMail"),
             Stored(request, "Phone"), request.PeerIp(), core::NowText()});
        userId = connection.LastInsertRowId();
        transaction.Commit();
    }
    return userId;
}

std::optional<std::int64_t> TUserPages::LoggedInUser(const HttpRequest& request) const {
    SessionHandle& session = request.Session();
    if (!session.Exists() || session.Get("Status") != "Online") {
        return std::nullopt;
    }
    return ToId(session.Get("UserID"));
}

TUserPageResult TUserPages::AskForLogin(const HttpRequest&, const std::string& returnTo) const {
    return TUserPageResult::Redirect("Login.htm", TReturnPage::Remember(returnTo));
}

TUserPageResult TUserPages::UserInfo(const HttpRequest& request) {
    const auto userId = LoggedInUser(request);
    if (!userId) {
        return AskForLogin(request, "UserInfo.htm");
    }
    auto user = m_engine.Database().Query(
        "SELECT Username, Name, Nickname, Sex, Unit, EMail, Phone, CreateDate FROM User WHERE UserID = ?;",
        {*userId});
    if (!user || user->RowCount() == 0) {
        LogoutSession(request.Session());
        return TUserPageResult::Redirect("Login.htm");
    }
    const auto field = [&user](const char* name) {
        return core::StoredTextToPlain(user->FieldAsString(name));
    };
    const std::string table = "<table class=\"form\">" + Row("用户名", field("Username")) +
                              Row("姓名", field("Name")) + Row("昵称", field("Nickname")) +
                              Row("性别", field("Sex")) + Row("单位", field("Unit")) +
                              Row("电子邮件", field("EMail")) + Row("电话", field("Phone")) +
                              Row("注册时间", field("CreateDate")) + "</table>";
    std::string html = Fill(m_engine.UserInfoPage(), UserInfoPlaceholder, table);
    core::ReplaceAll(html, HintPlaceholder, "");
    return TUserPageResult::Page(std::move(html));
}

TUserPageResult TUserPages::UserTopics(const HttpRequest& request, const std::string& pageTemplate) {
    const auto userId = LoggedInUser(request);
    if (!userId) {
        return AskForLogin(request, pageTemplate);
    }
    auto rows = m_engine.Database().Query(
        "SELECT j.JoinUserID, t.Title, e.Score, e.CreateDate FROM JoinUser j JOIN Topic t ON t.TopicID = "
        "j.TopicID "
        "LEFT JOIN UserEvaluation e ON e.JoinUserID = j.JoinUserID WHERE j.UserID = ? ORDER BY e.CreateDate "
        "DESC;",
        {*userId});
    std::string list;
    if (!rows || rows->RowCount() == 0) {
        list = "<p>您还没有参加过问卷。</p>";
    } else {
        list = "<table><tr><th>问卷</th><th>得分</th><th>时间</th></tr>";
        for (; !rows->Eof(); rows->Next()) {
            list += "<tr><td><a href=\"UserAnswerInfo.htm?JoinUserID=" + rows->FieldAsString("JoinUserID") +
                    "\">" + core::HtmlEscape(rows->FieldAsString("Title")) + "</a></td><td>" +
                    core::HtmlEscape(rows->FieldAsString("Score")) + "</td><td>" +
                    core::HtmlEscape(rows->FieldAsString("CreateDate")) + "</td></tr>";
        }
        list += "</table>";
    }
    const TCachedPage& page =
        pageTemplate == "UserTopicInfo.htm" ? m_engine.UserTopicInfoPage() : m_engine.UserAnswerInfoPage();
    return TUserPageResult::Page(Fill(page, ContentPlaceholder, list));
}

TUserPageResult TUserPages::UserAnswer(const HttpRequest& request) {
    const auto userId = LoggedInUser(request);
    const auto joinUserId = ToId(request.Parameter("JoinUserID"));
    if (!userId || !joinUserId) {
        return UserTopics(request, "UserAnswerInfo.htm");
    }
    // Only the user's own participations: the id in the address is the visitor's to change.
    auto row = m_engine.Database().Query(
        "SELECT e.Evaluation FROM JoinUser j JOIN UserEvaluation e ON e.JoinUserID = j.JoinUserID WHERE "
        "j.JoinUserID = ? AND j.UserID = ?;",
        {*joinUserId, *userId});
    if (!row || row->RowCount() == 0) {
        return UserTopics(request, "UserAnswerInfo.htm");
    }
    return TUserPageResult::Page(Fill(m_engine.UserAnswerInfoPage(), ContentPlaceholder,
                                      TAnswerGrader::WithMarkWords(row->FieldAsString(0)) +
                                          MarksSection(m_engine.Database(), *joinUserId)));
}

}  // namespace web

#include "web/Dispatcher.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

#include "core/Gbk.h"
#include "core/TextHelpers.h"
#include "web/Questionnaire.h"
#include "web/SessionHandle.h"

namespace web {

namespace {

constexpr const char* TopicListDocument = "topics.htm";
constexpr const char* PostDocument = "postquestionnaire";

// A page number or topic index that passed IsNumber must still be a whole number; "1.5" or "1e2"
// fail here, and the failure answers the request with status 500 and this text.
std::int64_t ToInteger(const std::string& text) {
    const auto value = core::ParseInteger(text);
    if (!value) {
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    }
    return *value;
}

bool IsRoot(const std::string& document) {
    return document.empty() || document == "/" || document == "\\";
}

}  // namespace

TDispatcher::TDispatcher(TQuestionnaire& engine, TUserPages& userPages, const std::string& webFolder,
                         core::TLogFile& log)
    : m_engine(engine), m_userPages(userPages), m_files(webFolder), m_log(log) {}

HttpResponse TDispatcher::Handle(const HttpRequest& request) {
    const std::string& document = request.Document();
    if (IsRoot(document) && m_engine.HomePageMode()) {
        const int home = m_engine.HomePageIndex();
        if (home >= 0 && home < static_cast<int>(m_topicPages.size())) {
            return SendPrepared(request, m_topicPages[home]);
        }
        return SendPrepared(request, m_listPages.front());
    }
    const std::string path = IsRoot(document) ? TopicListDocument : core::LowerAscii(document.substr(1));
    if (path == TopicListDocument) {
        return ServeTopicList(request);
    }
    if (path.rfind("topic-", 0) == 0) {
        return ServeTopic(request, path);
    }
    if (path == "about.htm") {
        return SendPrepared(request, m_aboutPage);
    }
    if (path == "help.htm") {
        return SendPrepared(request, m_helpPage);
    }
    if (path == PostDocument) {
        return ServePost(request);
    }
    if (auto userPage = ServeUserPage(request, path)) {
        return std::move(*userPage);
    }
    return ServeFile(request);
}

bool TDispatcher::IsSlow(const HttpRequest& request) const {
    return request.Method() == "POST" ||
           core::LowerAscii(request.Document()) == std::string("/") + PostDocument;
}

void TDispatcher::OnException(const std::string& message) {
    m_log.Log(message);
}

HttpResponse TDispatcher::ServeTopicList(const HttpRequest& request) const {
    const std::string pageIndex = request.Parameter("PageIndex");
    std::int64_t page = 1;
    if (core::IsNumber(pageIndex)) {
        page = std::max<std::int64_t>(1, ToInteger(pageIndex));
    }
    // Page numbers past the last one show the last page.
    const auto last = static_cast<std::int64_t>(m_listPages.size());
    return SendPrepared(request, m_listPages[static_cast<size_t>(std::min(page, last)) - 1]);
}

HttpResponse TDispatcher::ServeTopic(const HttpRequest& request, const std::string& path) const {
    const std::string n = core::ExtractBetween(path, "topic-", ".htm");
    if (auto refused = CheckTopicAccess(request, n)) {
        return std::move(*refused);
    }
    return SendPrepared(request, m_topicPages[static_cast<size_t>(ToInteger(n))]);
}

HttpResponse TDispatcher::ServePost(const HttpRequest& request) const {
    // The request lock covers the whole post, from the access check to the result page.
    core::TReadGuard lock(m_engine.Database().Connection());
    if (request.Parameters().empty()) {
        return HttpResponse::Redirect("Topics.htm");
    }
    if (auto refused = CheckTopicAccess(request, request.Parameter("TopicIndex"))) {
        return std::move(*refused);
    }
    // The browser's "IP" field is replaced by the address the server saw, wherever it stood.
    TParameters parameters;
    parameters.reserve(request.Parameters().size() + 1);
    bool hadIp = false;
    for (const HttpParameter& parameter : request.Parameters()) {
        if (parameter.name == "IP") {
            if (!hadIp) {
                parameters.emplace_back("IP", request.PeerIp());
            }
            hadIp = true;
        } else {
            parameters.emplace_back(parameter.name, parameter.value);
        }
    }
    if (!hadIp) {
        parameters.emplace_back("IP", request.PeerIp());
    }
    std::string user = "0";
    SessionHandle& session = request.Session();
    if (session.Exists()) {
        const std::string userId = session.Get("UserID");
        if (!userId.empty() && userId != "0") {
            user = userId;
        }
    }
    return SendUtf8Page(request, m_engine.ScorePost(user, parameters));
}

std::optional<HttpResponse> TDispatcher::ServeUserPage(const HttpRequest& request,
                                                       const std::string& path) const {
    auto result = m_userPages.Handle(request, path);
    if (!result) {
        return std::nullopt;
    }
    if (!result->redirect.empty()) {
        return HttpResponse::Redirect(result->redirect);
    }
    return SendUtf8Page(request, result->page);
}

HttpResponse TDispatcher::ServeFile(const HttpRequest& request) const {
    if (auto file = m_files.Serve(request.Document())) {
        return std::move(*file);
    }
    return SendUtf8Page(request, NotFoundPage(request.Document()));
}

std::optional<HttpResponse> TDispatcher::CheckTopicAccess(const HttpRequest& request,
                                                          const std::string& n) const {
    SessionHandle& session = request.Session();
    if (!core::IsNumber(n)) {
        LogoutSession(session);
        return HttpResponse::Redirect("/");
    }
    const std::int64_t index = ToInteger(n);
    if (index < 0 || index >= static_cast<std::int64_t>(m_topicPages.size())) {
        LogoutSession(session);
        return HttpResponse::Redirect("/");
    }
    if (!m_engine.Topics()[index].Verified) {
        return std::nullopt;
    }
    if (session.Exists() && session.Get("Status") == "Online") {
        return std::nullopt;
    }
    Session& fresh = session.Restart();
    fresh.Update([&](Session::Values& values) {
        values["URL"] = "Topic-" + std::to_string(index) + ".htm";
        values["Status"] = "Offline";
    });
    return HttpResponse::Redirect("Login.htm");
}

void TDispatcher::PreparePages() {
    // The engine's own pages are referred to, not copied: its cache lives as long as the server runs.
    auto cached = [](const std::string& page) {
        return std::shared_ptr<const std::string>(std::shared_ptr<const void>(), &page);
    };
    m_topicPages.clear();
    for (const TTopic& topic : m_engine.Topics()) {
        m_topicPages.push_back(Decorate(cached(topic.Page.Gbk)));
    }
    m_listPages.clear();
    const int listPages = std::max(1, m_engine.PageCount());
    for (int page = 1; page <= listPages; ++page) {
        m_listPages.push_back(
            Decorate(std::make_shared<const std::string>(m_engine.BuildTopicListGbk(page))));
    }
    m_aboutPage = Decorate(cached(m_engine.AboutPage().Gbk));
    m_helpPage = Decorate(cached(m_engine.HelpPage().Gbk));
}

TDecoratedPage TDispatcher::Decorate(std::shared_ptr<const std::string> source) const {
    auto guest = std::make_shared<const std::string>(FillPlaceholders(*source, false));
    return {std::move(guest), std::move(source)};
}

std::string TDispatcher::FillPlaceholders(std::string gbkPage, bool userNavigation) const {
    core::ReplaceAll(gbkPage, TQuestionnaire::NavigationPlaceholderGbk(),
                     userNavigation ? m_decorations.userNavigationGbk : m_decorations.guestNavigationGbk);
    core::ReplaceAll(gbkPage, TQuestionnaire::VersionPlaceholderGbk(), m_decorations.versionGbk);
    return gbkPage;
}

bool TDispatcher::ShowsUserNavigation(const HttpRequest& request) {
    SessionHandle& session = request.Session();
    return session.Exists() && session.Get("Status") != "Offline";
}

HttpResponse TDispatcher::SendPrepared(const HttpRequest& request, const TDecoratedPage& page) const {
    if (ShowsUserNavigation(request)) {
        return SendPage(request, *page.source);
    }
    HttpResponse response;
    response.SetSharedBody(page.guest);
    return response;
}

HttpResponse TDispatcher::SendPage(const HttpRequest& request, std::string gbkPage) const {
    return HttpResponse::Html(FillPlaceholders(std::move(gbkPage), ShowsUserNavigation(request)));
}

HttpResponse TDispatcher::SendUtf8Page(const HttpRequest& request, const std::string& utf8Page) const {
    return SendPage(request, core::Utf8ToGbk(utf8Page));
}

std::string TDispatcher::NotFoundPage(const std::string& document) {
    return "<table width=100% height=100%><tr><td align=center valign=middle><table><tr><td><H1>HTTP 404 - "
           "未找到文件</H1>您要查看的网页“" +
           core::HtmlEscape(document) +
           "”可能已被删除、名称已被更改，或者暂时不可用。</td></tr></table><br><br><br><br></td></tr></"
           "table>";
}

}  // namespace web

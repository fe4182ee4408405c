#include "web/Dispatcher.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "core/AsciiText.h"
#include "core/DateText.h"
#include "core/Encodings.h"
#include "core/Gbk.h"
#include "core/NumberText.h"
#include "core/TextEscaping.h"
#include "web/CrossSiteCheck.h"
#include "web/PostChecks.h"
#include "web/Questionnaire.h"
#include "web/ReturnPage.h"
#include "web/StatusPages.h"
#include "web/TopicPageBuilder.h"
#include "web/http/SessionHandle.h"

namespace web {

namespace {

constexpr const char* TopicListDocument = "topics.htm";
constexpr const char* PostDocument = "postquestionnaire";
// The registration form with every field at its longest is below 2 KB, even percent-encoded.
constexpr std::size_t UserFormBodyBytes = 64 * 1024;
// What a 503 asks the browser to wait before it tries again.
constexpr int RetryAfterSeconds = 5;

// A page number or topic index that passed IsNumber must still be a whole number; "1.5" or "1e2"
// fail here, and the failure answers the request with status 500 and this text.
std::int64_t ToInteger(const std::string& text) {
    const auto value = core::ParseInteger(text);
    if (!value) {
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    }
    return *value;
}

// Compared as the scorer compares names: without regard to case.
std::string FirstValueIgnoringCase(const std::vector<HttpParameter>& parameters, std::string_view name) {
    const std::string wanted = core::LowerAscii(name);
    for (const HttpParameter& parameter : parameters) {
        if (core::LowerAscii(parameter.name) == wanted) {
            return parameter.value;
        }
    }
    return {};
}

// The parameters a form of this topic can send: one per option and one free text per question,
// plus "TopicID", "TopicIndex", "IP" and a little room for what a browser adds.
std::size_t PostParameterLimit(const TTopic& topic) {
    std::size_t limit = 16;
    for (const TGradedQuestion& question : topic.Questions) {
        limit += question.OptionCount + 1;
    }
    return limit;
}

// The post as the scorer gets it: one "TopicID" naming the topic whose access was checked, and one
// "IP" holding the peer's address; whatever the browser sent under these names, in any spelling,
// is dropped.
TParameters ParametersToScore(const HttpRequest& request, const TTopic& topic) {
    TParameters parameters;
    parameters.reserve(request.Parameters().size() + 2);
    parameters.emplace_back("TopicID", std::to_string(topic.TopicID));
    for (const HttpParameter& parameter : request.Parameters()) {
        const std::string name = core::LowerAscii(parameter.name);
        if (name != "ip" && name != "topicid") {
            parameters.emplace_back(parameter.name, parameter.value);
        }
    }
    parameters.emplace_back("IP", request.PeerIp());
    return parameters;
}

// Closed from its end on; a snapshot built a moment before may still list it.
bool IsClosed(const TTopic& topic, std::time_t now) {
    return topic.EndTime != 0 && now >= topic.EndTime;
}

const std::string& TopicIndexPlaceholderText() {
    static const std::string text = TopicIndexPlaceholder;  // ASCII: the same in GBK
    return text;
}

// Not HttpOnly: the questionnaire page's script reads it. It names an account, never a session.
constexpr const char* DraftOwnerCookie = "QNUSER";

// The user number of a logged-in session, empty for a guest.
std::string LoggedInUser(const HttpRequest& request) {
    SessionHandle& session = request.Session();
    if (!session.Exists() || session.Get("Status") != "Online") {
        return {};
    }
    const std::string userId = session.Get("UserID");
    return userId == "0" ? std::string() : userId;
}

bool IsRoot(const std::string& document) {
    return document.empty() || document == "/" || document == "\\";
}

// The user pages that read or write the database (logout only changes the session).
bool IsDatabaseUserPage(const std::string& path) {
    return path == "login.htm" || path == "register.htm" || path == "userinfo.htm" ||
           path == "usertopicinfo.htm" || path == "useranswerinfo.htm";
}

}  // namespace

TDispatcher::TDispatcher(TQuestionnaire& engine, TUserPages& userPages, const std::string& webFolder,
                         core::TLogFile& log)
    : m_engine(engine), m_userPages(userPages), m_files(webFolder), m_log(log), m_errorLog(log) {}

std::string TDispatcher::RoutePath(const std::string& document) {
    return IsRoot(document) ? TopicListDocument : core::LowerAscii(document.substr(1));
}

HttpResponse TDispatcher::Handle(const HttpRequest& request) {
    HttpResponse response = Route(request);
    // A login that ended without a logout (the session timed out) leaves the draft owner's cookie
    // behind: it goes, so a guest on this browser never opens that account's drafts. The drafts
    // stay, for the account's next login.
    const std::string owner = request.Cookie(DraftOwnerCookie);
    if (!owner.empty() && owner.rfind("out-", 0) != 0 && response.Header("Set-Cookie").empty() &&
        LoggedInUser(request).empty()) {
        response.AddHeader("Set-Cookie",
                           std::string(DraftOwnerCookie) + "=; Max-Age=0; Path=/; SameSite=Lax");
    }
    return response;
}

HttpResponse TDispatcher::Route(const HttpRequest& request) {
    if (request.Method() == "POST" && IsCrossSiteRequest(request)) {
        return StatusResponse(request, 403);
    }
    const std::string& document = request.Document();
    if (IsRoot(document) && m_engine.HomePageMode()) {
        const TSnapshotPtr snapshot = m_engine.Snapshot();
        const int home = m_engine.HomePageIndex();
        if (home >= 0 && home < static_cast<int>(snapshot->TopicPages.size())) {
            return SendPrepared(request, snapshot->TopicPages[home], snapshot);
        }
        return ServeTopicList(request, snapshot);
    }
    const std::string path = RoutePath(document);
    if (path == TopicListDocument) {
        return ServeTopicList(request, m_engine.Snapshot());
    }
    if (path == "topic.htm") {
        return ServeTopicById(request, m_engine.Snapshot());
    }
    if (path.rfind("topic-", 0) == 0) {
        return ServeTopic(request, path, m_engine.Snapshot());
    }
    if (path == "about.htm") {
        const TSnapshotPtr snapshot = m_engine.Snapshot();
        return SendPrepared(request, snapshot->AboutPage, snapshot);
    }
    if (path == "help.htm") {
        const TSnapshotPtr snapshot = m_engine.Snapshot();
        return SendPrepared(request, snapshot->HelpPage, snapshot);
    }
    if (path == PostDocument) {
        // Answers change stored data, so a link or a prefetch must never send them.
        if (request.Method() != "POST") {
            HttpResponse refused = StatusResponse(request, 405);
            refused.AddHeader("Allow", "POST");
            return refused;
        }
        return ServePost(request);
    }
    if (auto userPage = ServeUserPage(request, path)) {
        return std::move(*userPage);
    }
    return ServeFile(request);
}

// Every route that touches the database may wait for the request lock while a post is stored; on a
// polling thread it would hold up the cached pages and files of every connection sharing it.
bool TDispatcher::IsSlow(const HttpRequest& request) const {
    if (request.Method() == "POST") {
        return true;
    }
    const std::string path = RoutePath(request.Document());
    return path == PostDocument || IsDatabaseUserPage(path);
}

std::size_t TDispatcher::MaxBodyBytes(const std::string& document) const {
    const std::string path = RoutePath(document);
    const bool userForm = path == "login.htm" || path == "register.htm" || path == "logout.htm";
    return userForm ? UserFormBodyBytes : SIZE_MAX;
}

void TDispatcher::OnException(const std::string& message) {
    m_errorLog.Log(message);
}

HttpResponse TDispatcher::ServeTopicList(const HttpRequest& request, const TSnapshotPtr& snapshot) const {
    const std::string pageIndex = request.Parameter("PageIndex");
    std::int64_t page = 1;
    if (core::IsNumber(pageIndex)) {
        page = std::max<std::int64_t>(1, ToInteger(pageIndex));
    }
    if (snapshot->ListPages.empty()) {
        return StatusResponse(request, 503);
    }
    // Page numbers past the last one show the last page.
    const auto last = static_cast<std::int64_t>(snapshot->ListPages.size());
    return SendPrepared(request, snapshot->ListPages[static_cast<size_t>(std::min(page, last)) - 1],
                        snapshot);
}

HttpResponse TDispatcher::ServeTopic(const HttpRequest& request, const std::string& path,
                                     const TSnapshotPtr& snapshot) const {
    const std::string n = core::ExtractBetween(path, "topic-", ".htm");
    if (auto refused = CheckTopicAccess(request, n, *snapshot)) {
        return std::move(*refused);
    }
    return SendPrepared(request, snapshot->TopicPages[static_cast<size_t>(*core::ParseInteger(n))], snapshot);
}

HttpResponse TDispatcher::ServeTopicById(const HttpRequest& request, const TSnapshotPtr& snapshot) const {
    const auto topicId = core::ParseInteger(request.Parameter("TopicID"));
    const TTopic* topic = topicId ? snapshot->Find(*topicId) : nullptr;
    if (topic == nullptr) {
        return NotFound(request);
    }
    if (topic->Index >= 0) {
        if (auto refused = CheckLogin(request, *topic)) {
            return std::move(*refused);
        }
        return SendPrepared(request, snapshot->TopicPages[static_cast<size_t>(topic->Index)], snapshot);
    }
    const std::string notice = IsClosed(*topic, m_engine.Now())
                                   ? "本问卷已于 " + topic->EndDate + " 结束。"
                                   : "本问卷将于 " + topic->StartDate + " 开始。";
    return SendUtf8Page(
        request, TQuestionnaire::FillTemplate(
                     m_engine.Template("Result.htm"),
                     {{"#标题#", topic->TopicTitle}, {"#子标题#", topic->TopicTitle}, {"#内容#", notice}}));
}

HttpResponse TDispatcher::ServePost(const HttpRequest& request) const {
    // The checks read only the snapshot and the session, so they run before the post waits for the lock.
    if (request.Parameters().empty()) {
        return HttpResponse::Redirect("Topics.htm");
    }
    // The topic is the one "TopicID" names, in the snapshot served now: "TopicIndex" may name
    // another one by now, since a topic published meanwhile moves every other one place on. Access
    // is checked on this same topic, so a login-only topic is never answered anonymously.
    const TSnapshotPtr snapshot = m_engine.Snapshot();
    const auto topicId = core::ParseInteger(FirstValueIgnoringCase(request.Parameters(), "TopicID"));
    if (!topicId) {
        // No form of ours sends this: treated as a bad topic address was before.
        LogoutSession(request.Session());
        return HttpResponse::Redirect("/");
    }
    const TTopic* topic = snapshot->Find(*topicId);
    TRefusedPost refused;
    refused.topicId = *topicId;
    if (topic == nullptr) {
        refused.status = 403;
        refused.message = "此问卷已停止作答，您的答案没有保存。";
        refused.topicId = 0;
        return RefusePost(request, refused);
    }
    if (auto login = CheckLogin(request, *topic)) {
        // The return cookie is set, so the login leads back to the questionnaire.
        refused.status = 403;
        refused.message = "此问卷需要登录后作答，您的答案没有保存。";
        refused.loginLink = true;
        HttpResponse response = RefusePost(request, refused);
        for (const auto& [name, value] : login->Headers()) {
            if (core::LowerAscii(name) == "set-cookie") {
                response.AddHeader(name, value);
            }
        }
        return response;
    }
    const std::time_t now = m_engine.Now();
    refused.status = 403;
    if (IsClosed(*topic, now)) {
        refused.message = "此问卷已于 " + topic->EndDate + " 结束，您的答案没有保存。";
        return RefusePost(request, refused);
    }
    if (topic->StartTime != 0 && now < topic->StartTime) {
        refused.message = "此问卷将于 " + topic->StartDate + " 开始，您的答案没有保存。";
        return RefusePost(request, refused);
    }
    if (request.Parameters().size() > PostParameterLimit(*topic)) {
        return StatusResponse(request, 413);
    }
    const TParameters parameters = ParametersToScore(request, *topic);
    // A form from a page whose questions or answer key changed since is not graded by the new ones,
    // and nothing is graded that the page's own checks would have stopped.
    if (auto failed = CheckPost(*topic, parameters)) {
        refused.status = failed->status;
        refused.message = failed->message;
        return RefusePost(request, refused);
    }
    // No request lock here: the scorer waits for the commit that stores this post together with
    // the posts arriving at the same time, and that commit takes the lock.
    std::string user = "0";
    SessionHandle& session = request.Session();
    if (session.Exists()) {
        const std::string userId = session.Get("UserID");
        if (!userId.empty() && userId != "0") {
            user = userId;
        }
    }
    TPostOutcome outcome = m_engine.Score(snapshot, user, parameters);
    if (outcome.Stored()) {
        return SendUtf8Page(request, outcome.page);
    }
    if (!outcome.page.empty()) {
        // The earlier result of a topic answered before: the page of its own, with its status.
        HttpResponse response = SendUtf8Page(request, outcome.page);
        response.SetStatus(outcome.status);
        return response;
    }
    refused.status = outcome.status;
    refused.message = outcome.message;
    if (outcome.status >= 500) {
        // The same answers under the same submission id: sending them again stores them once.
        refused.resend = parameters;
    }
    return RefusePost(request, refused);
}

HttpResponse TDispatcher::RefusePost(const HttpRequest& request, const TRefusedPost& refused) const {
    HttpResponse response = SendUtf8Page(request, BuildRefusedPostPage(m_engine, refused));
    response.SetStatus(refused.status);
    if (refused.status == 503) {
        response.AddHeader("Retry-After", std::to_string(RetryAfterSeconds));
    }
    return response;
}

HttpResponse TDispatcher::NotFound(const HttpRequest& request) const {
    return StatusResponse(request, 404, NotFoundDetail(request.Document()));
}

HttpResponse TDispatcher::StatusResponse(const HttpRequest& request, int status,
                                         const std::string& detailHtml) const {
    HttpResponse response = SendUtf8Page(request, BuildStatusPage(m_engine, status, detailHtml));
    response.SetStatus(status);
    if (status == 503) {
        response.AddHeader("Retry-After", std::to_string(RetryAfterSeconds));
    }
    return response;
}

HttpResponse TDispatcher::StatusPage(int status, const std::string& detail) noexcept {
    try {
        HttpResponse response = HttpResponse::Html(
            FillPlaceholders(core::Utf8ToGbk(BuildStatusPage(m_engine, status, core::HtmlEscape(detail))),
                             false),
            status);
        if (status == 405) {
            response.AddHeader("Allow", "GET, HEAD, POST");
        }
        if (status == 503) {
            response.AddHeader("Retry-After", std::to_string(RetryAfterSeconds));
        }
        return response;
    } catch (...) {
        return IHttpHandler::StatusPage(status, detail);
    }
}

std::optional<HttpResponse> TDispatcher::ServeUserPage(const HttpRequest& request,
                                                       const std::string& path) const {
    const std::string userBefore = LoggedInUser(request);
    auto result = m_userPages.Handle(request, path);
    if (!result) {
        return std::nullopt;
    }
    HttpResponse response = result->redirect.empty() ? SendUtf8Page(request, result->page)
                                                     : HttpResponse::Redirect(result->redirect);
    if (!result->setCookie.empty()) {
        response.AddHeader("Set-Cookie", result->setCookie);
    }
    // The questionnaire page keeps a logged-in visitor's drafts under their user number, which it
    // reads from this cookie; after a logout it removes that user's drafts from the browser.
    const std::string userAfter = LoggedInUser(request);
    if (userAfter != userBefore) {
        response.AddHeader("Set-Cookie", std::string(DraftOwnerCookie) + "=" +
                                             (userAfter.empty() ? "out-" + userBefore : userAfter) +
                                             "; Path=/; SameSite=Lax");
    }
    return response;
}

HttpResponse TDispatcher::ServeFile(const HttpRequest& request) const {
    if (auto file = m_files.Serve(request.Document(),
                                  {request.Header("If-None-Match"), request.Header("If-Modified-Since")})) {
        return std::move(*file);
    }
    return NotFound(request);
}

std::optional<HttpResponse> TDispatcher::CheckTopicAccess(const HttpRequest& request, const std::string& n,
                                                          const TSiteSnapshot& snapshot) const {
    // "1e2", "-1", a number past any index: no topic of this address, not a fault of the server. A
    // wrong address says nothing about the visitor, whose session stays as it was (a stale bookmark
    // must not log anyone out).
    const auto index = core::IsNumber(n) ? core::ParseInteger(n) : std::nullopt;
    if (!index || *index < 0 || *index >= static_cast<std::int64_t>(snapshot.TopicPages.size())) {
        return NotFound(request);
    }
    return CheckLogin(request, snapshot.Topics[static_cast<size_t>(*index)]);
}

std::optional<HttpResponse> TDispatcher::CheckLogin(const HttpRequest& request, const TTopic& topic) const {
    if (!topic.Verified) {
        return std::nullopt;
    }
    SessionHandle& session = request.Session();
    if (session.Exists() && session.Get("Status") == "Online") {
        return std::nullopt;
    }
    // The page to come back to goes into a cookie: a visitor who is only asked to log in gets no
    // session, so such requests cannot crowd real users out of the session store.
    HttpResponse redirect = HttpResponse::Redirect("Login.htm");
    if (topic.Index >= 0) {
        // By its lasting number: a topic published meanwhile moves the others one place on.
        redirect.AddHeader("Set-Cookie",
                           TReturnPage::Remember("Topic.htm?TopicID=" + std::to_string(topic.TopicID)));
    }
    return redirect;
}

void TDispatcher::PreparePages(TSiteSnapshot& next, const TSiteSnapshot* previous) const {
    // A page's bytes stay where the snapshot's topic holds them; an unchanged page keeps the places
    // found before, so moving a thousand topics one place on costs no search through their pages.
    std::unordered_map<std::int64_t, const TDecoratedPage*> before;
    if (previous != nullptr) {
        for (std::size_t i = 0; i < previous->Topics.size() && i < previous->TopicPages.size(); ++i) {
            before.emplace(previous->Topics[i].TopicID, &previous->TopicPages[i]);
        }
    }
    next.TopicPages.clear();
    next.TopicPages.reserve(next.Topics.size());
    for (const TTopic& topic : next.Topics) {
        const auto found = before.find(topic.TopicID);
        const bool samePage = found != before.end() &&
                              found->second->source.data() == topic.Page.Gbk.data() &&
                              found->second->source.size() == topic.Page.Gbk.size();
        TDecoratedPage page = samePage ? *found->second : Decorate(topic.Page.Gbk);
        page.index = std::to_string(topic.Index);
        page.gzipIndex = StoredPiece(page.index);
        next.TopicPages.push_back(std::move(page));
    }
    next.ListPages.clear();
    const int listPages = std::max(1, next.PageCount);
    for (int page = 1; page <= listPages; ++page) {
        next.ListPages.push_back(PrepareListPage(next, page));
    }
    // The engine's fixed pages change only while the service is stopped.
    next.AboutPage = Decorate(m_engine.AboutPage().Gbk);
    next.HelpPage = Decorate(m_engine.HelpPage().Gbk);
}

// A topic whose CreateDate cannot be read (typed in a table browser, say) fails its list page
// only: the service still starts, that page answers 500, and the log names the topic once.
TDecoratedPage TDispatcher::PrepareListPage(const TSiteSnapshot& snapshot, int page) const {
    try {
        auto list = std::make_shared<const std::string>(m_engine.BuildTopicListGbk(snapshot, page));
        return Decorate(*list, list);
    } catch (const std::exception& error) {
        const int first = (page - 1) * m_engine.PageSize();
        const auto& topics = snapshot.Topics;
        for (int k = first; k < std::min<int>(first + m_engine.PageSize(), topics.size()); ++k) {
            try {
                core::ParseDateTime(topics[k].CreateDate);
            } catch (const std::exception& dateError) {
                m_log.Log("Topic " + std::to_string(topics[k].TopicID) + " \"" + topics[k].TopicTitle +
                          "\": its CreateDate cannot be read, so topic list page " + std::to_string(page) +
                          " answers 500: " + dateError.what());
            }
        }
        TDecoratedPage failed;
        failed.failure = error.what();
        return failed;
    }
}

TDecoratedPage TDispatcher::Decorate(std::string_view source, std::shared_ptr<const void> owner) const {
    TDecoratedPage page;
    page.source = source;
    page.owner = std::move(owner);
    page.gzip = std::make_shared<TDecoratedPage::GzipStretches>();
    const std::pair<const std::string*, TDecoratedPage::Slot> placeholders[] = {
        {&TQuestionnaire::NavigationPlaceholderGbk(), TDecoratedPage::Slot::Navigation},
        {&TQuestionnaire::VersionPlaceholderGbk(), TDecoratedPage::Slot::Version},
        {&TopicIndexPlaceholderText(), TDecoratedPage::Slot::TopicIndex},
    };
    for (const auto& [placeholder, slot] : placeholders) {
        for (std::size_t at = page.source.find(*placeholder); at != std::string_view::npos;
             at = page.source.find(*placeholder, at + placeholder->size())) {
            page.places.push_back({at, placeholder->size(), slot});
        }
    }
    std::sort(page.places.begin(), page.places.end(),
              [](const auto& a, const auto& b) { return a.offset < b.offset; });
    return page;
}

namespace {

// The places a request fills, in order; of overlapping placeholders the first one wins, as a
// replacement in order would. Between and around them stand used.size() + 1 fixed stretches.
std::vector<const TDecoratedPage::Place*> UsedPlaces(const TDecoratedPage& page) {
    std::vector<const TDecoratedPage::Place*> used;
    std::size_t done = 0;
    for (const TDecoratedPage::Place& place : page.places) {
        if (place.offset >= done) {
            used.push_back(&place);
            done = place.offset + place.length;
        }
    }
    return used;
}

std::vector<std::string_view> Stretches(const TDecoratedPage& page,
                                        const std::vector<const TDecoratedPage::Place*>& used) {
    std::vector<std::string_view> stretches;
    stretches.reserve(used.size() + 1);
    std::size_t done = 0;
    for (const TDecoratedPage::Place* place : used) {
        stretches.push_back(page.source.substr(done, place->offset - done));
        done = place->offset + place->length;
    }
    stretches.push_back(page.source.substr(done));
    return stretches;
}

// What a gzip answer's pieces point into beyond the cache: its trailer, and the page's stretches.
struct GzipAnswer {
    std::string trailer;
    std::shared_ptr<const TDecoratedPage::GzipStretches> stretches;
    std::shared_ptr<const void> keep;
};

}  // namespace

void TDispatcher::SetDecorations(TPageDecorations decorations) {
    m_decorations = std::move(decorations);
    m_gzipDecorations = {DeflatePiece(m_decorations.guestNavigationGbk),
                         DeflatePiece(m_decorations.userNavigationGbk),
                         DeflatePiece(m_decorations.versionGbk)};
}

std::vector<std::string_view> TDispatcher::Assemble(const TDecoratedPage& page, bool userNavigation) const {
    const auto used = UsedPlaces(page);
    const auto stretches = Stretches(page, used);
    std::vector<std::string_view> pieces;
    pieces.reserve(2 * used.size() + 1);
    for (std::size_t i = 0; i < used.size(); ++i) {
        pieces.push_back(stretches[i]);
        if (used[i]->slot == TDecoratedPage::Slot::Version) {
            pieces.emplace_back(m_decorations.versionGbk);
        } else if (used[i]->slot == TDecoratedPage::Slot::TopicIndex) {
            pieces.emplace_back(page.index);
        } else {
            pieces.emplace_back(userNavigation ? m_decorations.userNavigationGbk
                                               : m_decorations.guestNavigationGbk);
        }
    }
    pieces.push_back(stretches.back());
    return pieces;
}

HttpResponse TDispatcher::AssembleGzip(const TDecoratedPage& page, bool userNavigation,
                                       std::shared_ptr<const void> keep) const {
    const auto used = UsedPlaces(page);
    // Built aside and then kept: a compression that throws (no memory) leaves nothing half made, and
    // the next request tries again.
    std::call_once(page.gzip->made, [&] {
        std::vector<GzipPiece> deflated;
        for (std::string_view stretch : Stretches(page, used)) {
            deflated.push_back(DeflatePiece(stretch));
        }
        page.gzip->pieces = std::move(deflated);
    });
    const std::vector<GzipPiece>& stretches = page.gzip->pieces;
    auto answer = std::make_shared<GzipAnswer>();
    GzipTrailer trailer;
    std::vector<std::string_view> pieces;
    pieces.reserve(2 * used.size() + 4);
    pieces.push_back(GzipHeader());
    auto add = [&](const GzipPiece& piece) {
        trailer.Add(piece);
        pieces.emplace_back(piece.deflated);
    };
    for (std::size_t i = 0; i < used.size(); ++i) {
        add(stretches[i]);
        if (used[i]->slot == TDecoratedPage::Slot::Version) {
            add(m_gzipDecorations.version);
        } else if (used[i]->slot == TDecoratedPage::Slot::TopicIndex) {
            add(page.gzipIndex);
        } else {
            add(userNavigation ? m_gzipDecorations.userNavigation : m_gzipDecorations.guestNavigation);
        }
    }
    add(stretches.back());
    pieces.push_back(GzipFinalBlock());
    answer->trailer = trailer.Bytes();
    pieces.emplace_back(answer->trailer);
    answer->stretches = page.gzip;
    answer->keep = std::move(keep);
    HttpResponse response;
    response.SetPieces(std::move(pieces), std::move(answer));
    response.AddHeader("Content-Encoding", "gzip");
    return response;
}

std::string TDispatcher::FillPlaceholders(std::string gbkPage, bool userNavigation) const {
    core::ReplaceAll(gbkPage, TQuestionnaire::NavigationPlaceholderGbk(),
                     userNavigation ? m_decorations.userNavigationGbk : m_decorations.guestNavigationGbk);
    core::ReplaceAll(gbkPage, TQuestionnaire::VersionPlaceholderGbk(), m_decorations.versionGbk);
    return gbkPage;
}

// Only a logged-in visitor sees the user navigation; a session may exist without a login.
bool TDispatcher::ShowsUserNavigation(const HttpRequest& request) {
    SessionHandle& session = request.Session();
    return session.Exists() && session.Get("Status") == "Online";
}

HttpResponse TDispatcher::SendPrepared(const HttpRequest& request, const TDecoratedPage& page,
                                       std::shared_ptr<const void> keep) const {
    if (!page.failure.empty()) {
        return StatusResponse(request, 500, core::HtmlEscape(page.failure));
    }
    const bool userNavigation = ShowsUserNavigation(request);
    if (!keep) {
        keep = page.owner;
    }
    HttpResponse response;
    if (page.gzip && AcceptsGzip(request.Header("Accept-Encoding"))) {
        response = AssembleGzip(page, userNavigation, std::move(keep));
    } else {
        response.SetPieces(Assemble(page, userNavigation), std::move(keep));
    }
    // The same address answers plain or compressed by the request's header: caches must tell them apart.
    response.AddHeader("Vary", "Accept-Encoding");
    return response;
}

HttpResponse TDispatcher::SendPage(const HttpRequest& request, std::string gbkPage) const {
    return HttpResponse::Html(FillPlaceholders(std::move(gbkPage), ShowsUserNavigation(request)));
}

HttpResponse TDispatcher::SendUtf8Page(const HttpRequest& request, const std::string& utf8Page) const {
    return SendPage(request, core::Utf8ToGbk(utf8Page));
}

std::string TDispatcher::NotFoundDetail(const std::string& document) {
    return "您要查看的网页“" + core::HtmlEscape(document) + "”可能已被删除、名称已被更改，或者暂时不可用。";
}

}  // namespace web

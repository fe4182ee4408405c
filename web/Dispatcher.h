#pragma once
// The request handler of the service: routes the topic list, the questionnaire pages, the fixed
// pages, the post of a questionnaire, the user pages and the files of the web folder.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/LogFile.h"
#include "web/DecoratedPage.h"
#include "web/ErrorLog.h"
#include "web/SiteSnapshot.h"
#include "web/StatusPages.h"
#include "web/UserPages.h"
#include "web/http/HttpHandler.h"
#include "web/http/StaticFiles.h"

namespace web {

class TQuestionnaire;

// What every page sent carries in place of "#顶部导航#" and "#版本#", as GBK, fixed at service start.
struct TPageDecorations {
    std::string guestNavigationGbk;
    std::string userNavigationGbk;
    std::string versionGbk;
};

class TDispatcher : public IHttpHandler {
public:
    TDispatcher(TQuestionnaire& engine, TUserPages& userPages, const std::string& webFolder,
                core::TLogFile& log);

    // Set before the server is activated; read by requests without a lock afterwards.
    void SetDecorations(TPageDecorations decorations);
    // Finds the placeholders of every topic page and builds every topic list page of a snapshot
    // before it is published, so a page request only picks a finished page. A topic whose page is
    // the one it had in the previous snapshot keeps its places; only its index may change.
    void PreparePages(TSiteSnapshot& next, const TSiteSnapshot* previous) const;

    // HTTPServerCommandGet
    HttpResponse Handle(const HttpRequest& request) override;
    // Posts and the user pages wait for the request lock, so they leave the polling threads.
    bool IsSlow(const HttpRequest& request) const override;
    // The user pages' forms are small: a megabyte sent to them is refused before it is read.
    std::size_t MaxBodyBytes(const std::string& document) const override;
    // HTTPServerException
    void OnException(const std::string& message) override;

    // Every answer that is not a page of the site, on a page of the site's look; also what the
    // HTTP server sends for the requests it refuses itself (guest navigation: no session is read).
    HttpResponse StatusPage(int status, const std::string& detail) noexcept override;
    // The not-found page's words about a document, HTML.
    static std::string NotFoundDetail(const std::string& document);

private:
    HttpResponse Route(const HttpRequest& request);
    // The lower-case document name a request is routed by ("topics.htm" for the root).
    static std::string RoutePath(const std::string& document);
    HttpResponse ServeTopicList(const HttpRequest& request, const TSnapshotPtr& snapshot) const;
    HttpResponse ServeTopic(const HttpRequest& request, const std::string& path,
                            const TSnapshotPtr& snapshot) const;
    // "Topic.htm?TopicID=n": the page of an active topic by its lasting number, which also tells
    // when a topic not open now opens or that it closed.
    HttpResponse ServeTopicById(const HttpRequest& request, const TSnapshotPtr& snapshot) const;
    HttpResponse ServePost(const HttpRequest& request) const;
    // The page of a post that was not stored, with its status.
    HttpResponse RefusePost(const HttpRequest& request, const TRefusedPost& refused) const;
    HttpResponse NotFound(const HttpRequest& request) const;
    // The status page of a status, with the navigation of this request.
    HttpResponse StatusResponse(const HttpRequest& request, int status,
                                const std::string& detailHtml = {}) const;
    HttpResponse ServeFile(const HttpRequest& request) const;
    std::optional<HttpResponse> ServeUserPage(const HttpRequest& request, const std::string& path) const;
    // The not-found page when there is no topic n, a login redirect when it may not be shown to this
    // request, nothing when it may.
    std::optional<HttpResponse> CheckTopicAccess(const HttpRequest& request, const std::string& n,
                                                 const TSiteSnapshot& snapshot) const;
    // A login redirect when this topic may not be shown to this request, nothing when it may.
    std::optional<HttpResponse> CheckLogin(const HttpRequest& request, const TTopic& topic) const;
    HttpResponse SendPage(const HttpRequest& request, std::string gbkPage) const;
    // The pieces of a prepared page with the fragments of a guest or a user in its places.
    std::vector<std::string_view> Assemble(const TDecoratedPage& page, bool userNavigation) const;
    // The same page as one gzip member; its stretches are deflated here at the page's first request.
    HttpResponse AssembleGzip(const TDecoratedPage& page, bool userNavigation,
                              std::shared_ptr<const void> keep) const;
    // keep: what holds the page's bytes and its index beyond the request (the snapshot).
    HttpResponse SendPrepared(const HttpRequest& request, const TDecoratedPage& page,
                              std::shared_ptr<const void> keep = nullptr) const;
    TDecoratedPage Decorate(std::string_view source, std::shared_ptr<const void> owner = nullptr) const;
    TDecoratedPage PrepareListPage(const TSiteSnapshot& snapshot, int page) const;
    // "#顶部导航#" and "#版本#" filled in for a guest or a logged-in user.
    std::string FillPlaceholders(std::string gbkPage, bool userNavigation) const;
    static bool ShowsUserNavigation(const HttpRequest& request);
    HttpResponse SendUtf8Page(const HttpRequest& request, const std::string& utf8Page) const;

    TQuestionnaire& m_engine;
    TUserPages& m_userPages;
    StaticFiles m_files;
    core::TLogFile& m_log;
    TErrorLog m_errorLog;
    TPageDecorations m_decorations;
    struct GzipDecorations {
        GzipPiece guestNavigation;
        GzipPiece userNavigation;
        GzipPiece version;
    } m_gzipDecorations;
};

}  // namespace web

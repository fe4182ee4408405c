#pragma once
// The request handler of the service: routes the topic list, the questionnaire pages, the fixed
// pages, the post of a questionnaire, the user pages and the files of the web folder.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/LogFile.h"
#include "web/ErrorLog.h"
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

// A cached page held once: its bytes with the places of "#顶部导航#" and "#版本#" found when the service
// starts. A request sends the stretches between the places and the fragments for them as one
// response of several buffers, so neither guests nor users cost a copy of the page.
struct TDecoratedPage {
    enum class Slot { Navigation, Version };
    struct Place {
        std::size_t offset;  // in source, where the placeholder stands
        std::size_t length;  // of the placeholder
        Slot slot;
    };
    std::string_view source;
    std::shared_ptr<const void> owner;  // keeps source alive when the cache does not
    std::vector<Place> places;          // by offset
    // Why the page could not be built (UTF-8): it is answered with status 500 and this text.
    std::string failure;
};

class TDispatcher : public IHttpHandler {
public:
    TDispatcher(TQuestionnaire& engine, TUserPages& userPages, const std::string& webFolder,
                core::TLogFile& log);

    // Set before the server is activated; read by requests without a lock afterwards.
    void SetDecorations(TPageDecorations decorations) { m_decorations = std::move(decorations); }
    // Fills the placeholders of every cached page and of every topic list page once, after the cache
    // is built and before the server is activated, so a page request only picks a finished page.
    void PreparePages();

    // HTTPServerCommandGet
    HttpResponse Handle(const HttpRequest& request) override;
    // Posts and the user pages wait for the request lock, so they leave the polling threads.
    bool IsSlow(const HttpRequest& request) const override;
    // HTTPServerException
    void OnException(const std::string& message) override;

    // The not-found page for a document, in UTF-8.
    static std::string NotFoundPage(const std::string& document);

private:
    // The lower-case document name a request is routed by ("topics.htm" for the root).
    static std::string RoutePath(const std::string& document);
    HttpResponse ServeTopicList(const HttpRequest& request) const;
    HttpResponse ServeTopic(const HttpRequest& request, const std::string& path) const;
    HttpResponse ServePost(const HttpRequest& request) const;
    HttpResponse ServeFile(const HttpRequest& request) const;
    std::optional<HttpResponse> ServeUserPage(const HttpRequest& request, const std::string& path) const;
    // A redirect when topic n may not be shown to this request, nothing when it may.
    std::optional<HttpResponse> CheckTopicAccess(const HttpRequest& request, const std::string& n) const;
    HttpResponse SendPage(const HttpRequest& request, std::string gbkPage) const;
    // The pieces of a prepared page with the fragments of a guest or a user in its places.
    std::vector<std::string_view> Assemble(const TDecoratedPage& page, bool userNavigation) const;
    HttpResponse SendPrepared(const HttpRequest& request, const TDecoratedPage& page) const;
    TDecoratedPage Decorate(std::string_view source, std::shared_ptr<const void> owner = nullptr) const;
    TDecoratedPage PrepareListPage(int page) const;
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
    std::vector<TDecoratedPage> m_topicPages;
    std::vector<TDecoratedPage> m_listPages;  // page n at n - 1
    TDecoratedPage m_aboutPage;
    TDecoratedPage m_helpPage;
};

}  // namespace web

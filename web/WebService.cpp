#include "web/WebService.h"

#include "core/Gbk.h"
#include "core/VersionLabel.h"

namespace web {

namespace {

// The user pages are reached from the navigation: a guest may log in, a user sees his data or leaves.
// Styled inline: the links stand on the navigation bar's dark background in every template.
constexpr const char* GuestLinks = " <a href=\"Login.htm\" style=\"color:#fff;margin-left:8px\">登录</a>";
constexpr const char* UserLinks =
    " <a href=\"UserInfo.htm\" style=\"color:#fff;margin-left:8px\">我的信息</a>"
    " <a href=\"Logout.htm\" style=\"color:#fff;margin-left:8px\">退出</a>";

std::string VersionHtml() {
    return "<font style=\"font-family:宋体;font-size:9pt;\">" + core::VersionLabel() + "</font>";
}

}  // namespace

class TWebService::Handler : public IHttpHandler {
public:
    explicit Handler(core::TLogFile& log) : m_log(log) {}
    void SetDispatcher(TDispatcher* dispatcher) { m_dispatcher = dispatcher; }

    HttpResponse Handle(const HttpRequest& request) override { return m_dispatcher->Handle(request); }
    bool IsSlow(const HttpRequest& request) const override { return m_dispatcher->IsSlow(request); }
    void OnException(const std::string& message) override { m_log.Log(message); }

private:
    core::TLogFile& m_log;
    TDispatcher* m_dispatcher = nullptr;
};

TWebService::TWebService(core::TSqliteDB& db, const core::ProgramPaths& paths, const std::string& databaseKey,
                         core::TLogFile& log, TWebServiceOptions options)
    : m_handler(std::make_unique<Handler>(log)),
      m_server(std::make_unique<HttpServer>(*m_handler, options.limits, options.sessions)),
      m_engine(std::make_unique<TQuestionnaire>(db, *m_server, paths, databaseKey, log)),
      m_userPages(std::make_unique<TUserPages>(*m_engine, options.allowRegistration, options.loginThrottle,
                                               options.clock)),
      m_dispatcher(std::make_unique<TDispatcher>(*m_engine, *m_userPages, paths.WebFolder(), log)) {
    m_handler->SetDispatcher(m_dispatcher.get());
    m_engine->SetCacheBuiltHandler([this] { m_dispatcher->PreparePages(); });
}

TWebService::~TWebService() {
    m_server->Deactivate();
}

bool TWebService::Start(const std::string& ip, int port) {
    m_engine->Stop();
    m_engine->SetIP(ip);
    m_engine->SetPort(port);
    m_engine->SetDefaultTemplate();
    m_engine->ClearHomePage();
    // The fragments are in place before the server takes its first request.
    m_guestNavigation = m_engine->GuestNavigation() + GuestLinks;
    m_userNavigation = m_engine->UserNavigation() + UserLinks;
    m_dispatcher->SetDecorations({core::Utf8ToGbk(m_guestNavigation), core::Utf8ToGbk(m_userNavigation),
                                  core::Utf8ToGbk(VersionHtml())});
    return m_engine->Start();
}

bool TWebService::Stop() {
    return m_engine->Stop() && !m_server->Active();
}

}  // namespace web

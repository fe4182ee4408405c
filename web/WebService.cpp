#include "web/WebService.h"

#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/Gbk.h"
#include "core/ServiceAddressFile.h"
#include "core/VersionLabel.h"
#include "web/ErrorLog.h"

namespace web {

namespace {

// The user pages are reached from the navigation: a guest may log in, a user sees his data or leaves
// (by a POST: logging out by a link could be done by any page elsewhere).
// Styled inline: the links stand on the navigation bar's dark background in every template.
constexpr const char* GuestLinks = " <a href=\"Login.htm\" style=\"color:#fff;margin-left:8px\">登录</a>";
constexpr const char* UserLinks =
    " <a href=\"UserInfo.htm\" style=\"color:#fff;margin-left:8px\">我的信息</a>"
    " <form method=\"post\" action=\"Logout.htm\" style=\"display:inline;margin:0\"><button type=\"submit\" "
    "style=\"color:#fff;background:none;border:0;padding:0;margin-left:8px;font:inherit;cursor:pointer;"
    "text-decoration:underline\">退出</button></form>";

// A file named relative to the program folder (or absolute), read whole.
std::string ReadPemFile(const core::ProgramPaths& paths, const std::string& name) {
    const std::string path = !name.empty() && name.front() == '/' ? name : paths.ProgramFolder() + name;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file || text.str().empty()) {
        throw std::runtime_error("HTTPS: cannot read \"" + path + "\"");
    }
    return text.str();
}

// From here on the polling threads take and free buffers of a page's size for every request. Left
// to itself, the allocator hands freed memory at the top of a thread's heap back to the system once
// it passes 128 KB and maps buffers above that size afresh each time; on a busy server that meant a
// madvise call every dozen requests and every page of the buffers faulted in again, which cost more
// than the requests. Freed memory is kept up to these bounds instead.
void KeepFreedMemory() {
    constexpr int TrimThreshold = 16 * 1024 * 1024;
    constexpr int MmapThreshold = 4 * 1024 * 1024;
    ::mallopt(M_TRIM_THRESHOLD, TrimThreshold);
    ::mallopt(M_MMAP_THRESHOLD, MmapThreshold);
}

std::string VersionHtml() {
    return "<font style=\"font-family:宋体;font-size:9pt;\">" + core::VersionLabel() + "</font>";
}

}  // namespace

class TWebService::Handler : public IHttpHandler {
public:
    explicit Handler(core::TLogFile& log) : m_errors(log) {}
    void SetDispatcher(TDispatcher* dispatcher) { m_dispatcher = dispatcher; }

    HttpResponse Handle(const HttpRequest& request) override { return m_dispatcher->Handle(request); }
    bool IsSlow(const HttpRequest& request) const override { return m_dispatcher->IsSlow(request); }
    std::size_t MaxBodyBytes(const std::string& document) const override {
        return m_dispatcher->MaxBodyBytes(document);
    }
    void OnException(const std::string& message) override { m_errors.Log(message); }
    HttpResponse StatusPage(int status, const std::string& detail) noexcept override {
        return m_dispatcher ? m_dispatcher->StatusPage(status, detail)
                            : IHttpHandler::StatusPage(status, detail);
    }

private:
    TErrorLog m_errors;
    TDispatcher* m_dispatcher = nullptr;
};

TWebService::TWebService(core::TSqliteDB& db, const core::ProgramPaths& paths, const std::string& databaseKey,
                         core::TLogFile& log, TWebServiceOptions options)
    : m_handler(std::make_unique<Handler>(log)),
      m_server(std::make_unique<HttpServer>(*m_handler, options.limits, options.sessions)),
      m_engine(std::make_unique<TQuestionnaire>(db, *m_server, paths, databaseKey, log, options.engineClock)),
      m_userPages(std::make_unique<TUserPages>(*m_engine, options.allowRegistration, options.loginThrottle,
                                               options.clock, options.registrationsPerHour)),
      m_dispatcher(std::make_unique<TDispatcher>(*m_engine, *m_userPages, paths.WebFolder(), log)),
      m_options(options),
      m_paths(paths),
      m_log(log),
      m_databaseKey(databaseKey) {
    m_handler->SetDispatcher(m_dispatcher.get());
    m_engine->SetCacheBuiltHandler([this](TSiteSnapshot& next, const TSiteSnapshot* previous) {
        m_dispatcher->PreparePages(next, previous);
    });
    // Left by a copy that ended without stopping; this program holds the folder now.
    core::RemoveServiceAddress(m_paths.ServiceAddressPath());
}

TWebService::~TWebService() {
    StopRefresher();
    m_server->Deactivate();
    core::RemoveServiceAddress(m_paths.ServiceAddressPath());
}

bool TWebService::Start(const std::string& ip, int port) {
    m_ip = ip;
    m_port = port;
    StopRefresher();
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
    if (!LoadTls() || !m_engine->Start()) {
        return false;
    }
    // Building the cache leaves much freed memory behind (each page's text in the making, the rows
    // read, and the database pages of every question in the connection's page cache, which the
    // service does not read again); hand it back, so what stays resident is what the running
    // service holds.
    m_engine->Database().Connection().ReleaseCacheMemory();
    ::malloc_trim(0);
    KeepFreedMemory();
    StartRefresher();
    try {
        core::WriteServiceAddress(m_paths.ServiceAddressPath(), {m_server->BoundAddress(), BoundPort()});
    } catch (const std::exception& error) {
        // Only reports miss it: they then say the service runs without naming its address.
        m_log.Log(error.what());
    }
    return true;
}

bool TWebService::LoadTls() {
    const bool wanted = !m_options.tlsCertificateFile.empty() || !m_options.tlsKeyFile.empty();
    try {
        if (wanted && (m_options.tlsCertificateFile.empty() || m_options.tlsKeyFile.empty())) {
            throw std::runtime_error("HTTPS needs both a certificate file and a key file");
        }
        m_server->SetTls(wanted ? TlsCredentials{ReadPemFile(m_paths, m_options.tlsCertificateFile),
                                                 ReadPemFile(m_paths, m_options.tlsKeyFile),
                                                 m_options.tlsPriorities}
                                : TlsCredentials{});
        return true;
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        return false;
    }
}

void TWebService::SetRegistrationAllowed(bool allowed) {
    m_userPages->SetRegistrationAllowed(allowed);
}

bool TWebService::Reload(bool allowRegistration, const std::string& tlsCertificateFile,
                         const std::string& tlsKeyFile, const std::string& tlsPriorities) {
    const TWebServiceOptions before = m_options;
    m_options.allowRegistration = allowRegistration;
    m_options.tlsCertificateFile = tlsCertificateFile;
    m_options.tlsKeyFile = tlsKeyFile;
    m_options.tlsPriorities = tlsPriorities;
    // Read before anything stops: a certificate that is missing leaves the service as it was.
    if (!LoadTls()) {
        m_options = before;
        return false;
    }
    // Port 0 chose a port at the start: the new start takes the same one, where clients know it.
    const int port = BoundPort() != 0 ? BoundPort() : m_port;
    Stop();
    SetRegistrationAllowed(allowRegistration);
    if (Start(m_ip, port)) {
        return true;
    }
    // The new settings did not start (a TLS priority string GnuTLS refuses): the old ones again.
    m_options = before;
    SetRegistrationAllowed(before.allowRegistration);
    Start(m_ip, port);
    return false;
}

bool TWebService::Stop() {
    StopRefresher();
    core::RemoveServiceAddress(m_paths.ServiceAddressPath());
    return m_engine->Stop() && !m_server->Active();
}

}  // namespace web

namespace web {

void TWebService::RefreshSoon() {
    {
        const std::lock_guard<std::mutex> lock(m_refreshMutex);
        m_refreshNow = true;
    }
    m_refreshWake.notify_one();
}

void TWebService::StartRefresher() {
    StopRefresher();
    m_refreshStop = false;
    m_refreshNow = false;
    m_refresher = std::thread([this] { RunRefresher(); });
}

void TWebService::StopRefresher() {
    if (!m_refresher.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_refreshMutex);
        m_refreshStop = true;
    }
    m_refreshWake.notify_one();
    m_refresher.join();
}

void TWebService::RunRefresher() {
    std::unique_ptr<core::TSqliteConnection> connection;
    std::string lastError;
    bool failed = false;
    std::unique_lock<std::mutex> lock(m_refreshMutex);
    while (!m_refreshStop) {
        // Until the next check, or sooner when a topic opens or closes before it.
        std::chrono::milliseconds wait = m_options.changeCheckInterval;
        const std::time_t next = m_engine->NextTransition();
        const std::time_t now = m_engine->Now();
        if (failed) {
            // Tried again at the next check, not at once: a lasting fault must not spin.
        } else if (next <= now) {
            wait = std::chrono::milliseconds(0);
        } else if (next - now < 3600) {
            wait = std::min<std::chrono::milliseconds>(wait, std::chrono::seconds(next - now));
        }
        m_refreshWake.wait_for(lock, wait, [this] { return m_refreshStop || m_refreshNow; });
        if (m_refreshStop) {
            break;
        }
        m_refreshNow = false;
        lock.unlock();
        try {
            // Opened here, not at the start: opening an encrypted file costs a key derivation.
            if (!connection) {
                connection = std::make_unique<core::TSqliteConnection>(m_engine->Database().Path(),
                                                                       core::DefaultBusyTimeoutMs,
                                                                       m_databaseKey, std::string(), &m_log);
            }
            failed = !m_engine->Refresh(*connection) && m_engine->NextTransition() <= m_engine->Now();
            lastError.clear();
        } catch (const std::exception& error) {
            if (lastError != error.what()) {
                lastError = error.what();
                m_log.Log(error.what());
            }
            connection.reset();
            failed = true;
        }
        lock.lock();
    }
}

}  // namespace web

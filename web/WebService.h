#pragma once
// The whole web service of a program folder: the page engine, the HTTP server, the request handler
// and the user pages, started and stopped as one. Both programs use it.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "core/SqliteDB.h"
#include "web/Dispatcher.h"
#include "web/LoginThrottle.h"
#include "web/Questionnaire.h"
#include "web/UserPages.h"
#include "web/http/HttpServer.h"

namespace web {

struct TWebServiceOptions {
    bool allowRegistration = false;
    // Self-registrations one address may make in any hour (0: no limit).
    unsigned registrationsPerHour = 10;
    TLoginThrottleOptions loginThrottle;
    // The time the login throttle counts in.
    core::Clock clock = core::SystemNow;
    // The time of the page engine: when posts are stored and when topics open and close.
    core::Clock engineClock = core::SystemNow;
    HttpServerLimits limits;
    std::shared_ptr<SessionStore> sessions;  // null: the server keeps its own
    // PEM files of the certificate and its key, relative to the program folder: HTTPS when both are
    // given. Read at every start, so a renewed certificate is taken up by a restart of the service.
    std::string tlsCertificateFile;
    std::string tlsKeyFile;
    // The GnuTLS priority string of HTTPS; empty: the modern default (TlsCredentials.h).
    std::string tlsPriorities;
    // How often the running service asks the database whether anything it shows changed; the
    // opening and closing times of topics are kept besides, to the second.
    std::chrono::milliseconds changeCheckInterval{500};
};

class TWebService {
public:
    TWebService(core::TSqliteDB& db, const core::ProgramPaths& paths, const std::string& databaseKey,
                core::TLogFile& log, TWebServiceOptions options = {});
    ~TWebService();
    TWebService(const TWebService&) = delete;
    TWebService& operator=(const TWebService&) = delete;

    // Loads the templates, builds the cache and the navigation fragments, binds the one address and
    // port and activates the server. False, with the reason in the log, when it could not.
    bool Start(const std::string& ip, int port);
    // Whether respondents may create their own accounts; set while the service is stopped.
    void SetRegistrationAllowed(bool allowed);
    // What changes without a new process (SIGHUP): the templates (read again from the template
    // store), the registration setting and the HTTPS files of changed, taken up by a new start on
    // the same address and port. Certificate and key are read first: when they cannot be, or the
    // new start fails, the service serves on as before and the result is false (the reason in the
    // log). Running() tells whether it still serves.
    bool Reload(bool allowRegistration, const std::string& tlsCertificateFile, const std::string& tlsKeyFile,
                const std::string& tlsPriorities);
    // Deactivates the server; false (with the reason in the log) when it still listens.
    bool Stop();
    // Checks for changes now instead of at the next interval: for a writer in this process, whose
    // change then shows at once.
    void RefreshSoon();
    bool Running() const { return m_server->Active(); }
    // The port listened on (the chosen one after port 0); 0 while stopped.
    int BoundPort() const { return m_server->BoundPort(); }

    TQuestionnaire& Engine() { return *m_engine; }
    HttpServer& Server() { return *m_server; }

    // GuestNavigation and UserNavigation of the running service (UTF-8); empty before the first start.
    const std::string& GuestNavigation() const { return m_guestNavigation; }
    const std::string& UserNavigation() const { return m_userNavigation; }

private:
    // The handler is made before the engine it serves, since the server needs the one and the
    // engine the other; it reaches the engine only once the service runs.
    class Handler;

    std::unique_ptr<Handler> m_handler;
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<TQuestionnaire> m_engine;
    std::unique_ptr<TUserPages> m_userPages;
    std::unique_ptr<TDispatcher> m_dispatcher;
    // Reads the certificate and key named in the options into the server; false with the reason in
    // the log when they are named but cannot be read.
    bool LoadTls();
    // While the service runs, a thread of its own keeps the cache up to the database and the clock
    // through a connection of its own, so a rebuild never waits for a post nor a post for a rebuild.
    void StartRefresher();
    void StopRefresher();
    void RunRefresher();

    TWebServiceOptions m_options;
    const core::ProgramPaths m_paths;
    core::TLogFile& m_log;
    std::string m_guestNavigation;
    std::string m_userNavigation;
    std::string m_databaseKey;
    // The address and port of the last Start, for Reload.
    std::string m_ip;
    int m_port = 0;

    std::mutex m_refreshMutex;
    std::condition_variable m_refreshWake;
    bool m_refreshStop = false;
    bool m_refreshNow = false;
    std::thread m_refresher;
};

}  // namespace web

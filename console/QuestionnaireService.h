#pragma once
// The service as the desktop program runs it: the page engine over the shared database object and
// the HTTP server it binds.

#include <memory>
#include <string>

#include "console/ServiceController.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "web/HttpServerControl.h"

namespace web {
class TQuestionnaire;
}

namespace console {

class TQuestionnaireService : public IServiceController {
public:
    TQuestionnaireService(web::IHttpServerControl& server, core::ProgramPaths paths, std::string databaseKey,
                          core::TLogFile& log);
    ~TQuestionnaireService() override;

    bool Active() const override { return m_server.Active(); }
    void SetAddress(const std::string& ip, int port) override;
    void SetDefaultTemplate() override;
    void ClearHomePage() override;
    bool Start() override;
    bool Stop() override;
    std::string GuestNavigation() const override;
    std::string UserNavigation() const override;
    bool SetTopicActive(std::int64_t topicId, int active) override;
    void Release() override;
    void Renew(core::TSqliteDB& db) override;

    // The page engine for the request dispatcher; nullptr while the database is closed.
    web::TQuestionnaire* Engine() { return m_engine.get(); }

private:
    web::IHttpServerControl& m_server;
    core::ProgramPaths m_paths;
    std::string m_databaseKey;
    core::TLogFile& m_log;
    std::unique_ptr<web::TQuestionnaire> m_engine;
};

}  // namespace console

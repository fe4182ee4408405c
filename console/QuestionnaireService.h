#pragma once
// The service as the desktop program runs it: the whole web service over the shared database
// object, made anew whenever that object is (after a clear or a restore of the database).

#include <memory>
#include <string>

#include "console/ServiceController.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"

namespace web {
class TWebService;
}

namespace console {

class TQuestionnaireService : public IServiceController {
public:
    TQuestionnaireService(core::ProgramPaths paths, std::string databaseKey, core::TLogFile& log);
    ~TQuestionnaireService() override;

    bool Active() const override;
    void SetAddress(const std::string& ip, int port) override;
    // The service always starts on the default template without a home page.
    void SetDefaultTemplate() override {}
    void SetRegistrationAllowed(bool allowed) override { m_allowRegistration = allowed; }
    void ClearHomePage() override {}
    bool Start() override;
    bool Stop() override;
    std::string GuestNavigation() const override;
    std::string UserNavigation() const override;
    bool SetTopicActive(std::int64_t topicId, int active) override;
    void ContentChanged() override;
    void Release() override;
    void Renew(core::TSqliteDB& db) override;

    // The port listened on while running, 0 otherwise.
    int BoundPort() const;

private:
    core::ProgramPaths m_paths;
    std::string m_databaseKey;
    core::TLogFile& m_log;
    std::string m_ip;
    int m_port = 80;
    bool m_allowRegistration = false;
    std::unique_ptr<web::TWebService> m_web;
};

}  // namespace console

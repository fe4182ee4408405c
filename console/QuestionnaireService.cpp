/*
 * Adapts the web service to the console's service controller. The web service object exists only
 * between Renew and Release. Without it, Start fails with a log line, Stop reports success, the
 * navigation texts are empty and BoundPort is 0. The address and the registration switch are only
 * stored here and handed over on each Start, so changing them affects the next start. Renew reads
 * the service configuration afresh each time, so configuration edits take effect when the database
 * object is renewed.
 */
#include "console/QuestionnaireService.h"

#include "core/ConfigStore.h"
#include "web/WebService.h"

namespace console {

TQuestionnaireService::TQuestionnaireService(core::ProgramPaths paths, std::string databaseKey,
                                             core::TLogFile& log)
    : m_paths(std::move(paths)), m_databaseKey(std::move(databaseKey)), m_log(log) {}

TQuestionnaireService::~TQuestionnaireService() {
    Release();
}

bool TQuestionnaireService::Active() const {
    return m_web && m_web->Running();
}

void TQuestionnaireService::SetAddress(const std::string& ip, int port) {
    m_ip = ip;
    m_port = port;
}

bool TQuestionnaireService::Start() {
    if (!m_web) {
        m_log.Log("The questionnaire service cannot start: no database is open");
        return false;
    }
    m_web->SetRegistrationAllowed(m_allowRegistration);
    return m_web->Start(m_ip, m_port);
}

bool TQuestionnaireService::Stop() {
    // Without a page engine nothing can be listening.
    return !m_web || m_web->Stop();
}

std::string TQuestionnaireService::GuestNavigation() const {
    return m_web ? m_web->GuestNavigation() : std::string();
}

std::string TQuestionnaireService::UserNavigation() const {
    return m_web ? m_web->UserNavigation() : std::string();
}

bool TQuestionnaireService::SetTopicActive(std::int64_t topicId, int active) {
    // Changing the topic needs the engine. A failed change returns false without requesting a
    // refresh.
    if (!m_web || !m_web->Engine().SetTopicActive(topicId, active)) {
        return false;
    }
    ContentChanged();
    return true;
}

void TQuestionnaireService::ContentChanged() {
    if (m_web) {
        m_web->RefreshSoon();
    }
}

int TQuestionnaireService::BoundPort() const {
    return Active() ? m_web->BoundPort() : 0;
}

void TQuestionnaireService::Release() {
    // The server stops before the page engine whose cache its handlers read.
    m_web.reset();
}

void TQuestionnaireService::Renew(core::TSqliteDB& db) {
    // The previous service is destroyed before the new one is built over db, so the two never
    // exist together.
    Release();
    // HTTPS when Config.ini names a certificate and key.
    const core::ServiceConfig config = core::ConfigStore(m_paths.ConfigPath()).Read();
    web::TWebServiceOptions options;
    options.registrationsPerHour = config.registrationsPerHour;
    options.tlsCertificateFile = config.tlsCertificate;
    options.tlsKeyFile = config.tlsKey;
    options.tlsPriorities = config.tlsPriorities;
    m_web = std::make_unique<web::TWebService>(db, m_paths, m_databaseKey, m_log, options);
}

}  // namespace console

#include "console/QuestionnaireService.h"

#include "web/Questionnaire.h"

namespace console {

TQuestionnaireService::TQuestionnaireService(web::IHttpServerControl& server, core::ProgramPaths paths,
                                             std::string databaseKey, core::TLogFile& log)
    : m_server(server), m_paths(std::move(paths)), m_databaseKey(std::move(databaseKey)), m_log(log) {}

TQuestionnaireService::~TQuestionnaireService() {
    Release();
}

void TQuestionnaireService::SetAddress(const std::string& ip, int port) {
    if (m_engine) {
        m_engine->SetIP(ip);
        m_engine->SetPort(port);
    }
}

void TQuestionnaireService::SetDefaultTemplate() {
    if (m_engine) {
        m_engine->SetDefaultTemplate();
    }
}

void TQuestionnaireService::ClearHomePage() {
    if (m_engine) {
        m_engine->ClearHomePage();
    }
}

bool TQuestionnaireService::Start() {
    if (!m_engine) {
        m_log.Log("The questionnaire service cannot start: no database is open");
        return false;
    }
    return m_engine->Start();
}

bool TQuestionnaireService::Stop() {
    if (m_engine) {
        return m_engine->Stop();
    }
    m_server.Deactivate();
    return true;
}

std::string TQuestionnaireService::GuestNavigation() const {
    return m_engine ? m_engine->GuestNavigation() : std::string();
}

std::string TQuestionnaireService::UserNavigation() const {
    return m_engine ? m_engine->UserNavigation() : std::string();
}

bool TQuestionnaireService::SetTopicActive(std::int64_t topicId, int active) {
    return m_engine && m_engine->SetTopicActive(topicId, active);
}

void TQuestionnaireService::Release() {
    // The handlers read the engine's cache; they must be gone before it is.
    m_server.Deactivate();
    m_engine.reset();
}

void TQuestionnaireService::Renew(core::TSqliteDB& db) {
    Release();
    m_engine = std::make_unique<web::TQuestionnaire>(db, m_server, m_paths, m_databaseKey, m_log);
}

}  // namespace console

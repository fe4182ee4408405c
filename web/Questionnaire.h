#pragma once
// The page engine: the templates, the cache of active topics with their finished questionnaire
// pages, the fixed pages, the topic list, the scoring of posts, and the start and stop of the
// service. The cache is rebuilt only while the server is stopped; while it runs, page requests
// read it from any number of threads without a lock.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "core/SqliteDB.h"
#include "web/BuildProgress.h"
#include "web/CachedPage.h"
#include "web/LoginState.h"
#include "web/PageStore.h"
#include "web/Topic.h"
#include "web/TopicPageBuilder.h"
#include "web/http/HttpServerControl.h"

namespace web {

class TTemplateStore;

// Request parameters in the order received, names and values in UTF-8.
using TParameters = std::vector<std::pair<std::string, std::string>>;
// (placeholder, value) pairs, replaced in list order.
using TPlaceholders = std::vector<std::pair<std::string_view, std::string_view>>;

// The fourteen templates, in the order they are loaded.
inline constexpr const char* TemplateFileNames[] = {
    "Topics.htm",       "Topic.htm",          "Result.htm",        "Login.htm",      "Register.htm",
    "UserInfo.htm",     "UserAnswerInfo.htm", "UserTopicInfo.htm", "About.htm",      "Help.htm",
    "TopicsResult.htm", "TopicResult.htm",    "AnswerResult.htm",  "UsersResult.htm"};

// Placeholders that every page sent carries; the dispatcher fills them on a copy of the page.
inline constexpr const char* NavigationPlaceholder = "#顶部导航#";
inline constexpr const char* VersionPlaceholder = "#版本#";
// Topics on one page of the web topic list.
inline constexpr int TopicsPerPage = 10;

class TQuestionnaire {
public:
    TQuestionnaire(core::TSqliteDB& db, IHttpServerControl& server, const core::ProgramPaths& paths,
                   std::string databaseKey, core::TLogFile& log, core::Clock clock = core::SystemNow);
    ~TQuestionnaire();
    TQuestionnaire(const TQuestionnaire&) = delete;
    TQuestionnaire& operator=(const TQuestionnaire&) = delete;

    // Service. Start loads the templates, builds the cache and activates the server on the one
    // address and port; false (and a log line) when anything fails. Stop deactivates the server.
    bool Start();
    bool Stop();
    void SetIP(std::string ip) { m_ip = std::move(ip); }
    const std::string& IP() const { return m_ip; }
    void SetPort(int port) { m_port = port; }
    int Port() const { return m_port; }
    void SetDefaultTemplate();
    void ClearHomePage();
    // Runs after the cache is built and before the server is activated, so what it derives from the
    // cache is in place for the first request. An exception fails the start.
    void SetCacheBuiltHandler(std::function<void()> handler) { m_cacheBuilt = std::move(handler); }
    // Receives the progress of BuildPages; nullptr for none. Not owned.
    void SetProgress(IBuildProgress* progress) { m_progress = progress; }

    // Templates and cache.
    void LoadTemplates();
    std::string LoadTemplate(TTemplateStore& store, const std::string& fileName);
    void BuildPages();
    // Reads the topic's parts and questions and builds its page; BuildPages reads them for all
    // topics at once.
    void BuildTopicPage(TTopic& topic);

    // Pages built per request from the cache; they read nothing from the database.
    std::string BuildTopicList(int pageNumber) const;
    std::string BuildTopicListGbk(int pageNumber) const;

    // Grades and stores one post; the caller must not hold the connection's request lock. Returns the
    // result page in UTF-8. user: a UserID as text, "0" for an anonymous respondent.
    std::string ScorePost(const std::string& user, const TParameters& parameters);
    std::string ScorePost(const TLoginState& login, const TParameters& parameters) {
        return ScorePost(login.PostUser(), parameters);
    }
    // "Result.htm" without a result: the answer to a post that was refused and stored nothing.
    std::string DefaultResultPage() const;

    // Helpers shared with the console and the statistics windows.
    std::string TemplateUrl(const std::string& fileName) const;
    bool SetTopicActive(std::int64_t topicId, int active);
    bool IsVerifiedTopic(const std::string& topicId);
    static int TopicTypeCode(std::int64_t topicTypeId);
    static std::string FillTemplate(std::string_view templateText, const TPlaceholders& pairs);
    static std::string WrapPreview(std::string_view body);
    // The navigation fragments, built after a successful start.
    std::string GuestNavigation() const;
    std::string UserNavigation() const;
    // The two placeholders of every page as GBK bytes, for filling a cached GBK page.
    static const std::string& NavigationPlaceholderGbk();
    static const std::string& VersionPlaceholderGbk();

    // Read-only state for the dispatcher.
    const std::vector<TTopic>& Topics() const { return m_topics; }
    int PageCount() const { return m_pageCount; }
    int PageSize() const { return m_pageSize; }
    bool HomePageMode() const { return m_homePageMode; }
    int HomePageIndex() const { return m_homePageIndex; }
    const std::string& TemplateName() const { return m_templateName; }
    const std::string& TemplateSubPath() const { return m_templateSubPath; }
    const std::string& TemplateFolder() const { return m_templateFolder; }
    const std::string& WebFolder() const { return m_webFolder; }
    // A loaded template by file name ("Topic.htm"); empty when unknown or not loaded.
    const std::string& Template(std::string_view fileName) const;
    // "Topics.htm" as GBK, converted once when the templates are loaded.
    const std::string& TopicsTemplateGbk() const;
    const TCachedPage& AboutPage() const { return m_aboutPage; }
    const TCachedPage& HelpPage() const { return m_helpPage; }
    const TCachedPage& LoginPage() const { return m_loginPage; }
    const TCachedPage& RegisterPage() const { return m_registerPage; }
    const TCachedPage& UserInfoPage() const { return m_userInfoPage; }
    const TCachedPage& UserAnswerInfoPage() const { return m_userAnswerInfoPage; }
    const TCachedPage& UserTopicInfoPage() const { return m_userTopicInfoPage; }

    core::TSqliteDB& Database() { return m_db; }
    core::TLogFile& Log() { return m_log; }
    std::time_t Now() const { return m_clock(); }
    // The cached topic with this TopicID, or nullptr.
    const TTopic* FindTopic(std::int64_t topicId) const;

private:
    void BuildFixedPages();
    void ReadActiveTopics();
    std::unordered_map<std::int64_t, std::string> ReadActiveScores();
    void BuildActiveTopicPages(const std::unordered_map<std::int64_t, std::string>& scores,
                               std::vector<bool>& built);
    void FillTopic(TTopic& topic, const core::TSqliteTable& row);
    void BuildTopicPage(TTopic& topic, const TTopicPageBuilder::TRows& rows);
    static TCachedPage MakeCachedPage(std::string utf8);

    core::TSqliteDB& m_db;
    IHttpServerControl& m_server;
    core::TLogFile& m_log;
    core::Clock m_clock;
    std::string m_databaseKey;
    std::string m_miscDatabasePath;
    IBuildProgress* m_progress = nullptr;
    std::function<void()> m_cacheBuilt;

    std::string m_webFolder;
    std::string m_templateName = "Default";
    std::string m_templateSubPath = "Template/Default/";
    std::string m_templateFolder;
    bool m_homePageMode = false;
    int m_homePageIndex = -1;
    int m_pageCount = 0;
    int m_pageSize = TopicsPerPage;
    std::string m_ip = "127.0.0.1";
    int m_port = 80;

    std::map<std::string, std::string, std::less<>> m_templates;
    std::string m_topicsTemplateGbk;
    std::vector<TTopic> m_topics;
    TPageStore m_pageStore;  // the bytes of the topics' pages
    TCachedPage m_aboutPage;
    TCachedPage m_helpPage;
    TCachedPage m_loginPage;
    TCachedPage m_registerPage;
    TCachedPage m_userInfoPage;
    TCachedPage m_userAnswerInfoPage;
    TCachedPage m_userTopicInfoPage;
};

}  // namespace web

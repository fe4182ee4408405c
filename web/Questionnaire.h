#pragma once
// The page engine: the templates, the cache of active topics with their finished questionnaire
// pages, the fixed pages, the topic list, the scoring of posts, and the start and stop of the
// service. The cache is one immutable snapshot: Start builds the first, Refresh builds the next one
// beside it from what changed in the database (or from a topic's opening or closing time) and swaps
// it in with one atomic store. Page requests load the snapshot once and read it without a lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
#include "web/PostOutcome.h"
#include "web/SiteSnapshot.h"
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
    // Completes every snapshot before it is published (the request handler prepares its pages); it
    // gets the snapshot published before, or nullptr. An exception fails the start or the refresh.
    using TSnapshotHandler = std::function<void(TSiteSnapshot& next, const TSiteSnapshot* previous)>;
    void SetCacheBuiltHandler(TSnapshotHandler handler) { m_cacheBuilt = std::move(handler); }
    // Receives the progress of BuildPages; nullptr for none. Not owned.
    void SetProgress(IBuildProgress* progress) { m_progress = progress; }

    // Templates and cache.
    void LoadTemplates();
    std::string LoadTemplate(TTemplateStore& store, const std::string& fileName);
    void BuildPages();
    // Reads the topic's parts and questions and builds its page; BuildPages reads them for all
    // topics at once.
    void BuildTopicPage(TTopic& topic);

    // Brings the cache up to the database and the clock through this connection: when the change
    // counter moved, re-reads the active topics and rebuilds the pages of those whose row or
    // questionnaire changed (the others keep theirs); when a topic's opening or closing time has
    // come, regroups the list. Publishes a new snapshot and returns true when anything changed;
    // false (and, on a failure, a log line) when the one served stays. Not for two threads at once.
    bool Refresh(core::TSqliteConnection& connection);
    bool Refresh() { return Refresh(m_db.Connection()); }
    // The change counter of the database: one indexed read. Throws SqliteError.
    static std::int64_t ReadChangeVersion(core::TSqliteConnection& connection);
    // The snapshot served now; hold it for as long as its topics or pages are used.
    TSnapshotPtr Snapshot() const { return m_snapshot.load(); }
    // When the served snapshot's next topic opens or closes.
    std::time_t NextTransition() const { return Snapshot()->NextTransition; }

    // Pages built from a snapshot; they read nothing from the database.
    std::string BuildTopicList(int pageNumber) const;
    std::string BuildTopicListGbk(int pageNumber) const;
    std::string BuildTopicListGbk(const TSiteSnapshot& snapshot, int pageNumber) const;

    // Grades and stores one post; the caller must not hold the connection's request lock. Returns the
    // result page in UTF-8. user: a UserID as text, "0" for an anonymous respondent.
    // Graded against the snapshot given (the one that served the form), or the one served now.
    std::string ScorePost(const TSnapshotPtr& snapshot, const std::string& user,
                          const TParameters& parameters);
    std::string ScorePost(const std::string& user, const TParameters& parameters) {
        return ScorePost(Snapshot(), user, parameters);
    }
    std::string ScorePost(const TLoginState& login, const TParameters& parameters) {
        return ScorePost(login.PostUser(), parameters);
    }
    // The same, telling what became of the post (stored, refused and why, not stored).
    TPostOutcome Score(const TSnapshotPtr& snapshot, const std::string& user, const TParameters& parameters);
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

    // The open topics and list pages of the snapshot served now; the reference holds until the next
    // refresh, so threads that serve requests use Snapshot() instead.
    const std::vector<TTopic>& Topics() const { return m_snapshot.load()->Topics; }
    int PageCount() const { return m_snapshot.load()->PageCount; }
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
    // The cached topic with this TopicID (open or not), or nullptr; valid until the next refresh.
    const TTopic* FindTopic(std::int64_t topicId) const;

private:
    void BuildFixedPages();
    std::vector<TTopic> ReadActiveTopics(core::TSqliteConnection& connection);
    std::unordered_map<std::int64_t, std::string> ReadActiveScores(core::TSqliteConnection& connection);
    std::unordered_map<std::int64_t, std::string> ReadActiveScores() {
        return ReadActiveScores(m_db.Connection());
    }
    void BuildActiveTopicPages(std::vector<TTopic>& topics,
                               const std::unordered_map<std::int64_t, std::string>& scores,
                               std::vector<bool>& built, TPageStore& store);
    void FillTopic(TTopic& topic, const core::TSqliteTable& row);
    void BuildTopicPage(TTopic& topic, const TTopicPageBuilder::TRows& rows, TPageStore* store);
    // Splits the active topics (in their read order) into open and unlisted ones at this moment,
    // numbers the open ones, finds the next opening or closing, lets the handler finish the
    // snapshot and publishes it.
    void Publish(std::vector<TTopic> all, std::int64_t version);
    static TCachedPage MakeCachedPage(std::string utf8);

    core::TSqliteDB& m_db;
    IHttpServerControl& m_server;
    core::TLogFile& m_log;
    core::Clock m_clock;
    std::string m_databaseKey;
    std::string m_miscDatabasePath;
    IBuildProgress* m_progress = nullptr;
    TSnapshotHandler m_cacheBuilt;
    std::string m_lastRefreshError;

    std::string m_webFolder;
    std::string m_templateName = "Default";
    std::string m_templateSubPath = "Template/Default/";
    std::string m_templateFolder;
    bool m_homePageMode = false;
    int m_homePageIndex = -1;
    int m_pageSize = TopicsPerPage;
    std::string m_ip = "127.0.0.1";
    int m_port = 80;

    std::map<std::string, std::string, std::less<>> m_templates;
    std::string m_topicsTemplateGbk;
    TSnapshotSlot m_snapshot;
    TCachedPage m_aboutPage;
    TCachedPage m_helpPage;
    TCachedPage m_loginPage;
    TCachedPage m_registerPage;
    TCachedPage m_userInfoPage;
    TCachedPage m_userAnswerInfoPage;
    TCachedPage m_userTopicInfoPage;
};

}  // namespace web

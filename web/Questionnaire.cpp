#include "web/Questionnaire.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/AsciiText.h"
#include "core/DateText.h"
#include "core/Gbk.h"
#include "core/NumberText.h"
#include "core/TextEscaping.h"
#include "web/HandOffQueue.h"
#include "web/PostScorer.h"
#include "web/TemplateStore.h"
#include "web/TopicListBuilder.h"

namespace web {

namespace {

// Topic and questionnaire columns of every active topic, newest first; the cache index follows
// this order, so the topic list and the "Topic-n.htm" links stay stable for one run.
constexpr const char* ActiveTopicsSql =
    "SELECT t.TopicID AS TopicID, t.TopicTypeID AS TopicTypeID, t.Title AS TopicTitle, "
    "t.IntroImage AS IntroImage, t.Note AS Note, t.QuestionnaireID AS QuestionnaireID, "
    "t.CanRepost AS CanRepost, t.MarkByHand AS MarkByHand, t.CreateDate AS CreateDate, "
    "t.StartDate AS StartDate, t.EndDate AS EndDate, "
    "q.Title AS QuestionnaireTitle, q.Content AS Content, q.Evaluation AS Evaluation "
    "FROM Topic t JOIN Questionnaire q ON q.QuestionnaireID = t.QuestionnaireID "
    "WHERE t.Active = 1 ORDER BY t.CreateDate DESC, t.TopicID DESC";
// In key order, which needs no sort: a score that cannot be read fails at its own row, after the
// scores before it were read.
constexpr const char* ActiveScoresSql =
    "SELECT QuestionnaireID, Score FROM Questionnaire "
    "WHERE QuestionnaireID IN (SELECT QuestionnaireID FROM Topic WHERE Active = 1)";
// Questionnaires read and waiting for their pages at most: enough that neither thread of the
// build waits for the other over an uneven stretch, few enough to hold little memory.
constexpr std::size_t BuildQueueLength = 64;
constexpr const char* ChangeVersionSql = "SELECT IFNULL(MAX(Version), 0) FROM WebChange";
constexpr const char* ChangedSinceSql = "SELECT QuestionnaireID FROM WebChange WHERE Version > ?";

// A stored opening or closing time as a moment; nothing for an empty text. An unreadable one (typed
// in a table browser, say) counts as a time long past for an end and one never reached for a start,
// so a mistyped schedule keeps a topic closed rather than open.
std::time_t ScheduleTime(const std::string& text, bool isEnd) {
    const std::string trimmed = core::Trim(text);
    if (trimmed.empty()) {
        return 0;
    }
    try {
        std::tm parts = core::ParseDateTime(trimmed);
        if (core::InScheduleRange(parts)) {
            parts.tm_isdst = -1;
            const std::time_t time = std::mktime(&parts);
            // The first moments east of Greenwich lie before the epoch, and 0 means "no limit" here.
            return time > 0 ? time : 1;
        }
    } catch (const std::exception&) {
    }
    return isEnd ? 1 : std::numeric_limits<std::time_t>::max();
}

// FNV-1a over the page and the answer key: equal stamps mean the same form graded the same way.
std::string PageStamp(std::string_view page, const TGradedQuestions& questions) {
    std::uint64_t hash = 14695981039346656037ULL;
    auto mix = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
        hash = (hash ^ 0xffU) * 1099511628211ULL;
    };
    mix(page);
    for (const TGradedQuestion& question : questions) {
        mix(std::to_string(question.QuestionID) + "/" + std::to_string(question.Score) + "/" +
            std::to_string(core::QuestionTypeId(question.QuestionType)));
        mix(questions.Answer(question));
        mix(questions.SubScore(question));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string WithBreaks(std::string text) {
    core::ReplaceAll(text, "\r\n", "<br>");
    return text;
}

std::string Navigation(const std::string& home, const std::string& help, const std::string& about) {
    // The pictures carry the links' names.
    return "<a href=\"/\"><img src=\"" + home +
           "\" alt=\"首页\" Border=\"0\"></a><a href=\"Help.htm\"><img src=\"" + help +
           "\" alt=\"帮助\" Border=\"0\"></a><a href=\"About.htm\"><img src=\"" + about +
           "\" alt=\"关于\" Border=\"0\"></a>";
}

}  // namespace

TQuestionnaire::TQuestionnaire(core::TSqliteDB& db, IHttpServerControl& server,
                               const core::ProgramPaths& paths, std::string databaseKey, core::TLogFile& log,
                               core::Clock clock)
    : m_db(db),
      m_server(server),
      m_log(log),
      m_clock(std::move(clock)),
      m_databaseKey(std::move(databaseKey)),
      m_miscDatabasePath(paths.MiscDatabasePath()),
      m_webFolder(paths.WebFolder()),
      m_snapshot(std::make_shared<const TSiteSnapshot>()) {
    m_templateFolder = m_webFolder + m_templateSubPath;
}

TQuestionnaire::~TQuestionnaire() = default;

bool TQuestionnaire::Start() {
    try {
        // Deactivating waits for the handlers of the old binding, so the cache they read can be
        // replaced at once.
        if (m_server.Active()) {
            Stop();
        }
        LoadTemplates();
        BuildPages();
        m_server.SetBinding(m_ip, m_port);
        m_server.Activate();
        return true;
    } catch (const std::exception& error) {
        m_server.Deactivate();
        m_log.Log(error.what());
        return false;
    }
}

bool TQuestionnaire::Stop() {
    try {
        m_server.Deactivate();
        return true;
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        return false;
    }
}

void TQuestionnaire::SetDefaultTemplate() {
    m_templateName = "Default";
    m_templateSubPath = "Template/" + m_templateName + "/";
    m_templateFolder = m_webFolder + m_templateSubPath;
}

void TQuestionnaire::ClearHomePage() {
    m_homePageMode = false;
    m_homePageIndex = -1;
}

void TQuestionnaire::LoadTemplates() {
    // One connection for all fourteen: each open of an encrypted file costs a key derivation.
    std::unique_ptr<TTemplateStore> store;
    try {
        store = std::make_unique<TTemplateStore>(m_miscDatabasePath, m_databaseKey);
    } catch (const std::exception& error) {
        m_log.Log(error.what());
    }
    m_templates.clear();
    for (const char* fileName : TemplateFileNames) {
        m_templates[fileName] = store ? LoadTemplate(*store, fileName) : std::string();
    }
    m_topicsTemplateGbk = core::Utf8ToGbk(Template("Topics.htm"));
}

std::string TQuestionnaire::LoadTemplate(TTemplateStore& store, const std::string& fileName) {
    std::string text;
    try {
        text = store.ReadTemplate(m_templateName, fileName);
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        return {};
    }
    // Templates name their pictures "./x.gif"; served pages are at the web root, where the
    // pictures lie in the template folder.
    if (!text.empty()) {
        core::ReplaceAll(text, "./", "./" + m_templateSubPath);
    }
    return text;
}

void TQuestionnaire::BuildPages() {
    BuildFixedPages();
    std::vector<TTopic> topics;
    std::vector<bool> built;
    std::int64_t version = -1;
    // One store for the pages of the whole build: they lie together in large blocks. A topic rebuilt
    // later gets a page of its own; the store goes when the last snapshot holding one of its pages does.
    auto store = std::make_shared<TPageStore>();
    try {
        core::TTransaction transaction(m_db.Connection());
        try {
            version = ReadChangeVersion(m_db.Connection());
        } catch (const std::exception& error) {
            // A file whose change counter cannot be read serves what is built now, without updates.
            m_log.Log(error.what());
        }
        topics = ReadActiveTopics(m_db.Connection());
        if (m_progress != nullptr) {
            m_progress->Show(0, static_cast<int>(topics.size()) + 1);
            m_progress->Step();
        }
        built.assign(topics.size(), false);
        // A topic whose score could not be read is not built, so the topics before it are served.
        BuildActiveTopicPages(topics, ReadActiveScores(), built, *store);
        transaction.Commit();
        if (m_progress != nullptr) {
            m_progress->Step();
        }
    } catch (const std::exception& error) {
        m_log.Log(error.what());
    }
    // After a failure only the topics up to the first one without a page stay, so that no topic in
    // between is missing from the list; the next change rebuilds them all.
    const auto firstMissing = std::find(built.begin(), built.end(), false);
    topics.resize(static_cast<std::size_t>(firstMissing - built.begin()));
    for (TTopic& topic : topics) {
        topic.PageOwner = store;
    }
    if (topics.size() != built.size()) {
        version = -1;
    }
    Publish(std::move(topics), version);
    if (m_progress != nullptr) {
        m_progress->Hide();
    }
}

std::int64_t TQuestionnaire::ReadChangeVersion(core::TSqliteConnection& connection) {
    return connection.GetTableInt(ChangeVersionSql);
}

bool TQuestionnaire::Refresh(core::TSqliteConnection& connection) {
    const TSnapshotPtr current = Snapshot();
    try {
        std::int64_t version = ReadChangeVersion(connection);
        if (version == current->Version) {
            if (m_clock() < current->NextTransition) {
                return false;
            }
            // Only the clock moved: the same topics, grouped anew.
            std::vector<TTopic> all(current->Topics);
            all.insert(all.end(), current->Unlisted.begin(), current->Unlisted.end());
            Publish(std::move(all), version);
            return true;
        }
        std::vector<TTopic> all;
        {
            // Read in one transaction, so the topics and the counter agree.
            core::TTransaction transaction(connection);
            version = ReadChangeVersion(connection);
            std::unordered_set<std::int64_t> changed;
            connection.ForEachTableRow(
                ChangedSinceSql, {current->Version},
                [&changed](const core::TSqliteTable& row) { changed.insert(row.FieldAsInteger(0)); });
            const auto scores = ReadActiveScores(connection);
            std::vector<TTopic> read = ReadActiveTopics(connection);
            std::unordered_map<std::int64_t, TTopicPageBuilder::TRows> rows;
            all.reserve(read.size());
            for (TTopic& topic : read) {
                const auto score = scores.find(topic.QuestionnaireID);
                if (score == scores.end()) {
                    continue;  // its score could not be read: not served, as at the start
                }
                topic.Score = score->second;
                const TTopic* old = current->Find(topic.TopicID);
                if (old != nullptr && old->RowKey == topic.RowKey && old->Score == topic.Score &&
                    changed.count(topic.QuestionnaireID) == 0) {
                    TTopic kept = *old;
                    kept.Order = topic.Order;
                    all.push_back(std::move(kept));
                    continue;
                }
                auto found = rows.find(topic.QuestionnaireID);
                if (found == rows.end()) {
                    found = rows.emplace(topic.QuestionnaireID,
                                         TTopicPageBuilder::ReadRows(connection, topic.QuestionnaireID))
                                .first;
                }
                BuildTopicPage(topic, found->second, nullptr);
                all.push_back(std::move(topic));
            }
            transaction.Commit();
        }
        Publish(std::move(all), version);
        m_lastRefreshError.clear();
        return true;
    } catch (const std::exception& error) {
        // Tried again at the next check; a lasting fault is logged once, not at every check.
        if (m_lastRefreshError != error.what()) {
            m_lastRefreshError = error.what();
            m_log.Log(error.what());
        }
        return false;
    }
}

void TQuestionnaire::Publish(std::vector<TTopic> all, std::int64_t version) {
    auto next = std::make_shared<TSiteSnapshot>();
    next->Version = version;
    std::stable_sort(all.begin(), all.end(),
                     [](const TTopic& a, const TTopic& b) { return a.Order < b.Order; });
    const std::time_t now = m_clock();
    std::time_t transition = std::numeric_limits<std::time_t>::max();
    for (TTopic& topic : all) {
        if (topic.StartTime != 0 && now < topic.StartTime) {
            transition = std::min(transition, topic.StartTime);
            topic.Index = -1;
            next->Unlisted.push_back(std::move(topic));
        } else if (topic.EndTime != 0 && now >= topic.EndTime) {
            topic.Index = -1;
            next->Unlisted.push_back(std::move(topic));
        } else {
            if (topic.EndTime != 0) {
                transition = std::min(transition, topic.EndTime);
            }
            topic.Index = static_cast<int>(next->Topics.size());
            next->Topics.push_back(std::move(topic));
        }
    }
    next->NextTransition = transition;
    const int topicCount = static_cast<int>(next->Topics.size());
    next->PageCount = topicCount / m_pageSize + (topicCount % m_pageSize != 0 ? 1 : 0);
    const TSnapshotPtr previous = Snapshot();
    if (m_cacheBuilt) {
        m_cacheBuilt(*next, previous.get());
    }
    m_snapshot.store(std::move(next));
}

std::vector<TTopic> TQuestionnaire::ReadActiveTopics(core::TSqliteConnection& connection) {
    std::vector<TTopic> topics;
    connection.ForEachTableRow(ActiveTopicsSql, {}, [this, &topics](const core::TSqliteTable& row) {
        TTopic topic;
        topic.Order = static_cast<int>(topics.size());
        topic.Index = topic.Order;
        FillTopic(topic, row);
        topics.push_back(std::move(topic));
    });
    return topics;
}

// The scores of the active topics' questionnaires, "0" for none (not graded). In one query rather
// than one per topic, which made the start of a large cache slow; when a score cannot be read, the
// ones read before it are returned.
std::unordered_map<std::int64_t, std::string> TQuestionnaire::ReadActiveScores(
    core::TSqliteConnection& connection) {
    std::unordered_map<std::int64_t, std::string> scores;
    try {
        connection.ForEachTableRow(ActiveScoresSql, {}, [&scores](const core::TSqliteTable& row) {
            const std::string score = core::Trim(row.FieldAsString(1));
            scores[row.FieldAsInteger(0)] = score.empty() ? std::string("0") : score;
        });
    } catch (const std::exception& error) {
        m_log.Log(error.what());
    }
    return scores;
}

// Pages are built questionnaire by questionnaire as their rows arrive, so the rows of all questions
// are never held at once; the topics of one questionnaire share its rows. Reading the rows and
// building the pages take about as long as each other, so the pages are built on a second thread
// while this one, which holds the read transaction, goes on reading; BuildQueueLength
// questionnaires wait between the two at most.
void TQuestionnaire::BuildActiveTopicPages(std::vector<TTopic>& topics,
                                           const std::unordered_map<std::int64_t, std::string>& scores,
                                           std::vector<bool>& built, TPageStore& store) {
    std::unordered_map<std::int64_t, std::vector<std::size_t>> waiting;
    for (std::size_t i = 0; i < topics.size(); ++i) {
        const auto score = scores.find(topics[i].QuestionnaireID);
        if (score != scores.end()) {
            topics[i].Score = score->second;
            waiting[topics[i].QuestionnaireID].push_back(i);
        }
    }
    struct TWork {
        std::vector<std::size_t> Topics;
        TTopicPageBuilder::TStoredRows Rows;
    };
    THandOffQueue<TWork> queue(BuildQueueLength);
    std::exception_ptr buildFailure;
    // Only this thread writes the pages, the page store and the built marks until it is joined.
    std::thread builder([&] {
        try {
            while (std::optional<TWork> work = queue.Pop()) {
                const TTopicPageBuilder::TRows rows = work->Rows.Decode();
                for (const std::size_t i : work->Topics) {
                    BuildTopicPage(topics[i], rows, &store);
                    built[i] = true;
                }
            }
        } catch (...) {
            buildFailure = std::current_exception();
            queue.Close();
        }
    });
    struct TBuildStopped {};
    auto handOver = [&](std::int64_t questionnaireId, TTopicPageBuilder::TStoredRows& rows) {
        const auto found = waiting.find(questionnaireId);
        if (found == waiting.end()) {
            return;
        }
        const std::size_t topicCount = found->second.size();
        if (!queue.Push({std::move(found->second), std::move(rows)})) {
            throw TBuildStopped{};
        }
        waiting.erase(found);
        for (std::size_t i = 0; m_progress != nullptr && i < topicCount; ++i) {
            m_progress->Step();
        }
    };
    std::exception_ptr readFailure;
    try {
        TTopicPageBuilder::ReadActiveRows(m_db.Connection(), handOver);
        // Questionnaires without any parts or questions.
        while (!waiting.empty()) {
            TTopicPageBuilder::TStoredRows noRows;
            handOver(waiting.begin()->first, noRows);
        }
    } catch (const TBuildStopped&) {
        // The builder failed; its failure is the one to report.
    } catch (...) {
        readFailure = std::current_exception();
    }
    // What was read before a failure is still built.
    queue.Finish();
    builder.join();
    if (buildFailure) {
        std::rethrow_exception(buildFailure);
    }
    if (readFailure) {
        std::rethrow_exception(readFailure);
    }
}

void TQuestionnaire::BuildFixedPages() {
    m_loginPage = MakeCachedPage(FillTemplate(Template("Login.htm"), {}));
    m_registerPage = MakeCachedPage(FillTemplate(Template("Register.htm"), {}));
    m_userInfoPage = MakeCachedPage(FillTemplate(Template("UserInfo.htm"), {}));
    m_userAnswerInfoPage = MakeCachedPage(FillTemplate(Template("UserAnswerInfo.htm"), {}));
    m_userTopicInfoPage = MakeCachedPage(FillTemplate(Template("UserTopicInfo.htm"), {}));
    m_aboutPage = MakeCachedPage(FillTemplate(Template("About.htm"), {}));
    m_helpPage = MakeCachedPage(FillTemplate(Template("Help.htm"), {}));
}

void TQuestionnaire::FillTopic(TTopic& topic, const core::TSqliteTable& row) {
    topic.TopicID = row.FieldAsInteger("TopicID");
    topic.QuestionnaireID = row.FieldAsInteger("QuestionnaireID");
    topic.TopicTitle = row.FieldAsString("TopicTitle");
    topic.TopicTitleScript = core::EscapeForScript(topic.TopicTitle);
    topic.QuestionnaireTitle = row.FieldAsString("QuestionnaireTitle");
    topic.IntroImage = row.FieldAsString("IntroImage");
    // A picture path is a script string like the title and the note, and escaped the same way.
    topic.IntroImageScript = core::EscapeForScript(topic.IntroImage);
    topic.Note = row.FieldAsString("Note");
    topic.NoteScript = core::EscapeForScript(topic.Note);
    topic.TopicType = TopicTypeCode(row.FieldAsInteger("TopicTypeID"));
    // Read from the row rather than asked per topic: a query per topic made the start of a large
    // cache slow.
    topic.Verified = topic.TopicType == 2;
    topic.Content = WithBreaks(row.FieldAsString("Content"));
    topic.Evaluation = WithBreaks(row.FieldAsString("Evaluation"));
    topic.CanRepost = row.FieldAsString("CanRepost");
    topic.MarkByHand = row.FieldAsString("MarkByHand");
    topic.CreateDate = row.FieldAsString("CreateDate");
    topic.StartDate = core::Trim(row.FieldAsString("StartDate"));
    topic.EndDate = core::Trim(row.FieldAsString("EndDate"));
    topic.StartTime = ScheduleTime(topic.StartDate, false);
    topic.EndTime = ScheduleTime(topic.EndDate, true);
    // Every column read, each with its length, so no two different rows give the same key.
    topic.RowKey.clear();
    for (int column = 0; column < row.ColumnCount(); ++column) {
        const std::string value = row.FieldAsString(column);
        topic.RowKey += std::to_string(value.size());
        topic.RowKey += ':';
        topic.RowKey += value;
    }
    topic.TopicTitleScriptGbk = core::Utf8ToGbk(topic.TopicTitleScript);
    topic.NoteScriptGbk = core::Utf8ToGbk(topic.NoteScript);
    topic.IntroImageGbk = core::Utf8ToGbk(topic.IntroImageScript);
}

void TQuestionnaire::BuildTopicPage(TTopic& topic) {
    BuildTopicPage(topic, TTopicPageBuilder::ReadRows(m_db.Connection(), topic.QuestionnaireID), nullptr);
}

void TQuestionnaire::BuildTopicPage(TTopic& topic, const TTopicPageBuilder::TRows& rows, TPageStore* store) {
    std::string page = TTopicPageBuilder(*this).Build(topic, rows);
    topic.Stamp = PageStamp(page, topic.Questions);
    core::ReplaceAll(page, PageStampPlaceholder, topic.Stamp);
    // Only the bytes that are sent are kept: the UTF-8 text of every questionnaire page would double
    // the cache's memory and nothing reads it.
    std::string gbk = core::Utf8ToGbk(page);
    if (store != nullptr) {
        topic.Page = {{}, store->Add(gbk)};  // the caller makes the store the page's owner
        return;
    }
    auto own = std::make_shared<const std::string>(std::move(gbk));
    topic.Page = {{}, *own};
    topic.PageOwner = std::move(own);
}

std::string TQuestionnaire::BuildTopicList(int pageNumber) const {
    return TTopicListBuilder(*this, *Snapshot(), false).Build(pageNumber);
}

std::string TQuestionnaire::BuildTopicListGbk(int pageNumber) const {
    return BuildTopicListGbk(*Snapshot(), pageNumber);
}

std::string TQuestionnaire::BuildTopicListGbk(const TSiteSnapshot& snapshot, int pageNumber) const {
    return TTopicListBuilder(*this, snapshot, true).Build(pageNumber);
}

const std::string& TQuestionnaire::TopicsTemplateGbk() const {
    return m_topicsTemplateGbk;
}

std::string TQuestionnaire::ScorePost(const TSnapshotPtr& snapshot, const std::string& user,
                                      const TParameters& parameters) {
    return TPostScorer(*this, snapshot).ScorePost(user, parameters);
}

TPostOutcome TQuestionnaire::Score(const TSnapshotPtr& snapshot, const std::string& user,
                                   const TParameters& parameters) {
    return TPostScorer(*this, snapshot).Score(user, parameters);
}

std::string TQuestionnaire::DefaultResultPage() const {
    return FillTemplate(Template("Result.htm"), {{"#标题#", "问卷评价"}, {"#子标题#", ""}, {"#内容#", ""}});
}

std::string TQuestionnaire::TemplateUrl(const std::string& fileName) const {
    std::string subPath = m_templateSubPath;
    core::ReplaceAll(subPath, "\\", "/");
    return "./" + subPath + fileName;
}

bool TQuestionnaire::SetTopicActive(std::int64_t topicId, int active) {
    return m_db.ExecInTransaction("UPDATE Topic SET Active = ? WHERE TopicID = ?",
                                  {static_cast<std::int64_t>(active), topicId});
}

bool TQuestionnaire::IsVerifiedTopic(const std::string& topicId) {
    if (topicId.empty()) {
        return false;
    }
    // A text that is no whole number names no topic.
    const auto id = core::ParseInteger(topicId);
    if (!id) {
        return false;
    }
    return TopicTypeCode(m_db.QueryInt("SELECT TopicTypeID FROM Topic WHERE TopicID = ?", {*id})) == 2;
}

int TQuestionnaire::TopicTypeCode(std::int64_t topicTypeId) {
    return topicTypeId == 1 || topicTypeId == 2 ? static_cast<int>(topicTypeId) : 0;
}

std::string TQuestionnaire::FillTemplate(std::string_view templateText, const TPlaceholders& pairs) {
    std::string page(templateText);
    for (const auto& [placeholder, value] : pairs) {
        core::ReplaceAll(page, placeholder, value);
    }
    return page;
}

std::string TQuestionnaire::WrapPreview(std::string_view body) {
    std::string page =
        "<html><head><meta http-equiv=\"Content-Language\" content=\"zh-cn\"><meta "
        "http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=gb2312\"><title></title><style type=\"text/css\">body {font-family: "
        "宋体;font-size: 9pt;LINE-HEIGHT:22px;}html {scrollbar-face-color:#f6f6f6; "
        "scrollbar-highlight-color:#fff; scrollbar-shadow-color:#eeeeee; scrollbar-3dlight-color:#eeeeee; "
        "scrollbar-arrow-color:#000; scrollbar-track-color:#fafafa; scrollbar-darkshadow-color:#fff;}"
        "A{COLOR:navy;TEXT-DECORATION: none}A:hover{color:red;TEXT-DECORATION: none}INPUT{FONT-FAMILY: "
        "\"宋体\";FONT-SIZE: 9pt;height=15;}SELECT{FONT-FAMILY: \"宋体\";FONT-SIZE: 9pt;z-index:0;}"
        "TD{FONT-FAMILY: \"宋体\";FONT-SIZE: 9pt;LINE-HEIGHT: 18px;}textarea{FONT-FAMILY: "
        "\"宋体\";FONT-SIZE: "
        "9pt}</style></head><body topmargin=5>";
    page.append(body);
    page += "</body></html>";
    return page;
}

std::string TQuestionnaire::GuestNavigation() const {
    return Navigation(TemplateUrl("Home.gif"), TemplateUrl("Help.gif"), TemplateUrl("About.gif"));
}

std::string TQuestionnaire::UserNavigation() const {
    return Navigation(TemplateUrl("Home.gif"), TemplateUrl("Help-Share.gif"), TemplateUrl("About-Share.gif"));
}

const std::string& TQuestionnaire::NavigationPlaceholderGbk() {
    static const std::string marker = core::Utf8ToGbk(NavigationPlaceholder);
    return marker;
}

const std::string& TQuestionnaire::VersionPlaceholderGbk() {
    static const std::string marker = core::Utf8ToGbk(VersionPlaceholder);
    return marker;
}

const std::string& TQuestionnaire::Template(std::string_view fileName) const {
    static const std::string none;
    const auto found = m_templates.find(fileName);
    return found == m_templates.end() ? none : found->second;
}

const TTopic* TQuestionnaire::FindTopic(std::int64_t topicId) const {
    return m_snapshot.load()->Find(topicId);
}

TCachedPage TQuestionnaire::MakeCachedPage(std::string utf8) {
    TCachedPage page;
    page.Gbk = core::Utf8ToGbk(utf8);
    page.Utf8 = std::move(utf8);
    return page;
}

}  // namespace web

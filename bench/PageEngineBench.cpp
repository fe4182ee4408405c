// Page engine benchmark: builds the cache for many active topics and renders topic-list pages,
// side by side with references measured in the same run:
//   - cache build  vs  a raw SQLCipher read (sqlite3 C API) of the same topic and question rows;
//   - topic list built directly as GBK  vs  built as UTF-8 and converted per request;
//   - a scored post  vs  the raw transaction of the same two inserts.
// Usage: page_engine_bench [topics] [questions per topic] [list pages] [posts] [service|live|gzip]
// With "service" last, the whole web service is started instead (cache, prepared pages, listening
// socket) and its start time and resident memory are set against the bytes of the pages it holds.

#include <sqlcipher/sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bench/CompressedPagesBench.h"
#include "bench/LiveSiteBench.h"
#include "bench/SilentPrompt.h"
#include "core/AdminPrompt.h"
#include "core/DatabaseSchema.h"
#include "core/Gbk.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "core/SqliteConnection.h"
#include "core/SqliteDB.h"
#include "web/Questionnaire.h"
#include "web/WebService.h"
#include "web/http/HttpServerControl.h"

#ifndef QN_SOURCE_DIR
// Templates are read from QN_SOURCE_DIR/site/templates, so without the definition the bench must
// run from the source folder.
#define QN_SOURCE_DIR "."
#endif

namespace fs = std::filesystem;

namespace {

// The same key creates the database and opens it for the raw read, the template store and the
// service. The raw read passes its length, 9, explicitly.
constexpr const char* BenchKey = "bench-key";

using bench::SilentPrompt;

// An IHttpServerControl that only records Activate and Deactivate. This lets TQuestionnaire be
// built and started without a listening socket.
class IdleServer : public web::IHttpServerControl {
public:
    void SetBinding(const std::string&, int) override {}
    void Activate() override { m_active = true; }
    void Deactivate() override { m_active = false; }
    bool Active() const override { return m_active; }

private:
    bool m_active = false;
};

// Wall-clock time of one call of work.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// User and system time of the whole process: on a shared machine steadier than the wall-clock.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Minor page faults of the process so far. The difference around Start counts those taken while it
// runs.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// ru_maxrss is the high-water mark, so each later print shows the peak of the whole run up to that
// point.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long CurrentRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // std::stol skips the spaces after "VmRSS:" and stops at " kB", leaving the KB figure.
            return std::stol(line.substr(6));
        }
    }
    // 0 when no VmRSS line is found.
    return 0;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds the misc database's WebPage table. Each file in site/templates becomes a row of the
// "Default" template under its file name.
void WriteTemplateStore(const std::string& path) {
    core::TSqliteConnection store(path, core::DefaultBusyTimeoutMs, BenchKey);
    store.Execute(
        "CREATE TABLE WebPage (WebPageID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "TemplateName VARCHAR(20) NOT NULL, FileName VARCHAR(50) NOT NULL, Content TEXT NULL)");
    for (const auto& entry : fs::directory_iterator(std::string(QN_SOURCE_DIR) + "/site/templates")) {
        store.Execute("INSERT INTO WebPage (TemplateName, FileName, Content) VALUES ('Default', ?, ?)",
                      {entry.path().filename().string(), ReadFile(entry.path())});
    }
}

// Topics with their own questionnaire, each with two parts and a mix of the three question types.
void FillDatabase(core::TSqliteConnection& connection, int topics, int questions) {
    // All rows go in one transaction, committed at the end.
    connection.BeginTransaction();
    for (int t = 0; t < topics; ++t) {
        connection.Execute(
            "INSERT INTO Questionnaire (CategoryID, Title, Content, Evaluation, Score, CreateDate) "
            "VALUES (2, ?, '请认真作答。', '90 分以上为优秀。', 100, '2013-01-01 08:00:00')",
            {"测验问卷 " + std::to_string(t)});
        const std::int64_t questionnaire = connection.LastInsertRowId();
        // Two parts per questionnaire. Questions alternate between them by q % 2.
        std::int64_t parts[2];
        for (int p = 0; p < 2; ++p) {
            connection.Execute("INSERT INTO QuestionPart (QuestionnaireID, Title, Intro) VALUES (?, ?, '')",
                               {questionnaire, "第" + std::to_string(p + 1) + "部分"});
            parts[p] = connection.LastInsertRowId();
        }
        for (int q = 0; q < questions; ++q) {
            // Types cycle 1, 2, 3. Every fifth question (q % 5 == 0) gets SpecialAnswer 1. Answers
            // are "B" for type 1, "A`C" for type 2 and empty for type 3, with options separated by
            // backticks.
            const std::int64_t type = q % 3 + 1;
            connection.Execute(
                "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, "
                "MaxChoiceCount, "
                "Title, Intro, Content, Answer, MNO, SNO, Score, SubScore) VALUES (?, ?, ?, 1, 0, ?, '', "
                "'选项甲的内容`选项乙的内容`选项丙的内容`选项丁的内容', ?, ?, ?, 2, ?)",
                {questionnaire, type, static_cast<std::int64_t>(q % 5 == 0),
                 "第 " + std::to_string(q) + " 题的题目文字",
                 std::string(type == 1   ? "B"
                             : type == 2 ? "A`C"
                                         : ""),
                 parts[q % 2], static_cast<std::int64_t>(q + 1),
                 std::string(type == 2   ? "1"
                             : type == 3 ? "2`1`0`0"
                                         : "")});
        }
        // Each topic uses its own questionnaire. The title contains double quotes. Creation days
        // run from 10 to 27 (10 + t % 18), so many topics share a date.
        connection.Execute(
            "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
            "IntroImage, "
            "Note, Evaluation, CreateDate, Active) VALUES (1, ?, 0, 0, 0, ?, '', '一份用于测量的问卷', '', "
            "?, 1)",
            {questionnaire, "上线问卷 \"" + std::to_string(t) + "\"",
             "2013-01-" + std::to_string(10 + t % 18) + " 10:00:00"});
    }
    connection.Commit();
}

// The reference: every row the cache build reads, stepped through with the sqlite3 C API.
std::size_t RawRead(const std::string& path) {
    sqlite3* db = nullptr;
    // sqlite3_key must follow the open before any read. 9 is the length of BenchKey.
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK || sqlite3_key(db, BenchKey, 9) != SQLITE_OK) {
        throw std::runtime_error("raw open failed");
    }
    std::size_t bytes = 0;
    // The three queries read the active topics with their questionnaire, and all parts and
    // questions in order.
    for (const char* sql :
         {"SELECT t.*, q.Title, q.Content, q.Evaluation, q.Score FROM Topic t JOIN Questionnaire q "
          "ON q.QuestionnaireID = t.QuestionnaireID WHERE t.Active = 1 ORDER BY t.CreateDate DESC, t.TopicID "
          "DESC",
          "SELECT * FROM QuestionPart ORDER BY QuestionnaireID, QuestionPartID",
          "SELECT * FROM Question ORDER BY QuestionnaireID, MNO, SNO, QuestionID"}) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // The text is fetched first so that sqlite3_column_bytes reports the length of the
                // text form, also for numeric columns.
                sqlite3_column_text(statement, c);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return bytes;
}

}  // namespace

// The service's start and what it holds afterwards. The page bytes are those of the questionnaire
// pages and of the topic-list pages, as sent to a guest.
int MeasureServiceStart(const core::ProgramPaths& paths, core::TLogFile& log, long baseRss) {
    core::TSqliteDB db(paths.DatabasePath(), BenchKey, log);
    // Measured after the database is open but before the service is built, so heldMb covers
    // construction and Start.
    const long openedRss = CurrentRssKb();
    web::TWebService service(db, paths, BenchKey, log);
    bool started = false;
    const long faultsBefore = MinorFaults();
    const double cpuBefore = CpuSeconds();
    const double start = Seconds([&] { started = service.Start("127.0.0.1", 0); });
    const double startCpu = CpuSeconds() - cpuBefore;
    const long startFaults = MinorFaults() - faultsBefore;
    if (!started) {
        std::printf("the service did not start\n");
        return 1;
    }
    const long startRss = CurrentRssKb();
    std::size_t pageBytes = 0;
    for (const auto& topic : service.Engine().Topics()) {
        pageBytes += topic.Page.Gbk.size();
    }
    // All list pages are summed, at least one even when PageCount is 0.
    for (int page = 1; page <= std::max(1, service.Engine().PageCount()); ++page) {
        pageBytes += service.Engine().BuildTopicListGbk(page).size();
    }
    const double pagesMb = static_cast<double>(pageBytes) / 1e6;
    // RSS figures are in KB, divided by 1024 for MB. pagesMb uses 1e6 bytes per MB.
    const double heldMb = static_cast<double>(startRss - openedRss) / 1024;
    std::printf("\nservice start, %zu topics\n", service.Engine().Topics().size());
    std::printf("  TWebService::Start                  : %8.3f s wall-clock, %.3f s CPU time\n", start,
                startCpu);
    std::printf("  page faults during the start        : %8ld\n", startFaults);
    std::printf("  cached page bytes (topics + lists)  : %8.1f MB\n", pagesMb);
    std::printf("  RSS before fill / db open / started : %ld / %ld / %ld KB\n", baseRss, openedRss, startRss);
    // pagesMb of 0 is replaced by 1 to avoid a division by zero.
    std::printf("  held by the started service        : %8.1f MB = %.2f x the page bytes\n", heldMb,
                heldMb / (pagesMb > 0 ? pagesMb : 1));
    std::printf("  of which SQLite's own memory        : %8.1f MB\n",
                static_cast<double>(sqlite3_memory_used()) / 1e6);
    std::printf("  peak RSS                            : %ld KB\n", PeakRssKb());
    service.Stop();
    return 0;
}

int main(int argc, char** argv) {
    // atoi turns a non-numeric argument into 0.
    const int topics = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int questions = argc > 2 ? std::atoi(argv[2]) : 50;
    const int listPages = argc > 3 ? std::atoi(argv[3]) : 100000;
    const int posts = argc > 4 ? std::atoi(argv[4]) : 500;

    std::string folder = (fs::temp_directory_path() / "qn-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place through folder.data() and creates the directory.
    if (mkdtemp(folder.data()) == nullptr) {
        return 1;
    }
    // The trailing slash is added before ProgramPaths builds its paths from the folder.
    folder += "/";
    const core::ProgramPaths paths(folder);
    core::TLogFile log(paths.LogFolder());
    SilentPrompt prompt;
    if (!core::CreateDatabase({paths.DatabasePath(), paths.DatabaseBackupPath(), BenchKey}, prompt, log)) {
        return 1;
    }
    WriteTemplateStore(paths.MiscDatabasePath());
    {
        // The fill's connection closes at the end of this block, before any mode opens the
        // database again.
        core::TSqliteDB db(paths.DatabasePath(), BenchKey, log);
        const double fill = Seconds([&] { FillDatabase(db.Connection(), topics, questions); });
        std::printf("setup: %d topics x %d questions written in %.2f s, file %.1f MB\n", topics, questions,
                    fill, static_cast<double>(fs::file_size(paths.DatabasePath())) / 1e6);
    }
    // Taken after the fill, so each mode's RSS figures start from a database already written.
    const long baseRss = CurrentRssKb();
    // Each named mode runs instead of the default measurements and removes the temporary folder
    // itself.
    if (argc > 5 && std::string(argv[5]) == "live") {
        const int result = bench::MeasureLiveSite(paths, log, BenchKey, topics);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return result;
    }
    if (argc > 5 && std::string(argv[5]) == "gzip") {
        const int result = bench::MeasureCompressedPages(
            paths, log, BenchKey, [&] { return Seconds([&] { RawRead(paths.DatabasePath()); }); });
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return result;
    }
    if (argc > 5 && std::string(argv[5]) == "service") {
        const int result = MeasureServiceStart(paths, log, baseRss);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return result;
    }

    std::size_t rawBytes = 0;
    const double raw = Seconds([&] { rawBytes = RawRead(paths.DatabasePath()); });
    const long rawPeak = PeakRssKb();

    // The default run builds TQuestionnaire directly with IdleServer, so no socket is opened.
    core::TSqliteDB db(paths.DatabasePath(), BenchKey, log);
    IdleServer server;
    web::TQuestionnaire engine(db, server, paths, BenchKey, log);
    // The default template is chosen before Start, which builds the cached pages from it.
    engine.SetDefaultTemplate();
    const double start = Seconds([&] { engine.Start(); });
    const long startRss = CurrentRssKb();
    std::size_t utf8Bytes = 0;
    std::size_t gbkBytes = 0;
    for (const auto& topic : engine.Topics()) {
        utf8Bytes += topic.Page.Utf8.size();
        gbkBytes += topic.Page.Gbk.size();
    }
    std::printf("\ncache build (Start: templates + %zu topics)\n", engine.Topics().size());
    std::printf("  raw SQLCipher read of the same rows : %8.3f s  (%.1f MB of column data)\n", raw,
                static_cast<double>(rawBytes) / 1e6);
    std::printf("  page engine Start                   : %8.3f s  (%.2f ms per topic)\n", start,
                start * 1000 / (engine.Topics().empty() ? 1 : static_cast<double>(engine.Topics().size())));
    std::printf("  cached questionnaire pages          : %.1f MB UTF-8 + %.1f MB GBK\n",
                static_cast<double>(utf8Bytes) / 1e6, static_cast<double>(gbkBytes) / 1e6);
    std::printf(
        "  RSS before / after Start            : %ld / %ld KB (peak so far %ld KB; after raw read %ld KB)\n",
        baseRss, startRss, PeakRssKb(), rawPeak);

    std::size_t sink = 0;
    // At least 1, so i % pageCount + 1 cycles pages 1 to pageCount.
    const int pageCount = engine.PageCount() > 0 ? engine.PageCount() : 1;
    const double gbkList = Seconds([&] {
        for (int i = 0; i < listPages; ++i) {
            sink += engine.BuildTopicListGbk(i % pageCount + 1).size();
        }
    });
    const double convertedList = Seconds([&] {
        for (int i = 0; i < listPages; ++i) {
            // The same pages built as UTF-8 and converted per request, the reference for the GBK
            // build above.
            sink += core::Utf8ToGbk(engine.BuildTopicList(i % pageCount + 1)).size();
        }
    });
    // A view into the cached page. Each copy below allocates and copies its bytes.
    const std::string_view cachedPage =
        engine.Topics().empty() ? std::string_view() : engine.Topics()[0].Page.Gbk;
    const double copyPage = Seconds([&] {
        for (int i = 0; i < listPages; ++i) {
            std::string copy(cachedPage);
            sink += copy.size();
        }
    });
    std::printf("\ntopic list, %d pages\n", listPages);
    std::printf("  built as GBK                        : %8.2f us per page\n", gbkList * 1e6 / listPages);
    std::printf("  built as UTF-8, converted to GBK    : %8.2f us per page\n",
                convertedList * 1e6 / listPages);
    std::printf("  copy of one cached topic page (%zu B): %6.2f us per copy\n", cachedPage.size(),
                copyPage * 1e6 / listPages);

    if (!engine.Topics().empty()) {
        const web::TTopic& topic = engine.Topics()[0];
        // The form answers "A" to every question of the first topic, along with TopicID,
        // TopicIndex and IP.
        web::TParameters form = {
            {"TopicID", std::to_string(topic.TopicID)}, {"TopicIndex", "0"}, {"IP", "127.0.0.1"}};
        for (const auto& question : topic.Questions) {
            form.emplace_back("QuestionID-" + std::to_string(question.QuestionID), "A");
        }
        const double scored = Seconds([&] {
            for (int i = 0; i < posts; ++i) {
                // Each post holds the request lock on the connection for the length of ScorePost.
                core::TRequestLockGuard lock(db.Connection());
                sink += engine.ScorePost("0", form).size();
            }
        });
        // A 6000-character Evaluation, written by the raw reference as its second insert.
        const std::string body(6000, 'x');
        const double rawPosts = Seconds([&] {
            for (int i = 0; i < posts; ++i) {
                // One transaction per post, committed after the two inserts, for comparison with
                // ScorePost.
                core::TTransaction transaction(db.Connection());
                db.Connection().Execute("INSERT INTO JoinUser (TopicID, UserID) VALUES (?, 0)",
                                        {topic.TopicID});
                db.Connection().Execute(
                    "INSERT INTO UserEvaluation (JoinUserID, Score, QuestionScore, Answer, SpecialAnswer, "
                    "Evaluation, "
                    "IP, CreateDate) VALUES (?, 0, '', '', '', ?, '127.0.0.1', '2013-01-01 00:00:00')",
                    {db.Connection().LastInsertRowId(), body});
                transaction.Commit();
            }
        });
        std::printf("\nposts (%d questions each), %d posts\n", static_cast<int>(topic.Questions.size()),
                    posts);
        std::printf("  ScorePost                           : %8.3f ms per post\n", scored * 1000 / posts);
        std::printf("  raw transaction, same two inserts   : %8.3f ms per post\n", rawPosts * 1000 / posts);
    }
    // sink % 10 is printed so the work summed into sink is used.
    std::printf("\npeak RSS of the run: %ld KB (checksum %zu)\n", PeakRssKb(), sink % 10);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}

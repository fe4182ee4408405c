/*
 * Helpers the end-to-end tests share to drive the real program and check what it stored.
 * ReadTopicForm scrapes a topic page into a TopicForm, PostBody turns that into a form post
 * carrying a marker, and RunPostStorm sends such posts from many threads, sorting each marker into
 * acknowledged or unanswered by whether IsResultPage recognises the reply. ReadStoredPosts,
 * CountRows and IntegrityCheck then open the database directly, so a test can compare what the
 * server acknowledged with what it stored. AcknowledgedSoFar lets another thread watch
 * acknowledgements while a storm runs, and RunServerCommand runs the program once and returns its
 * merged output and exit status.
 */
#include "tests/e2e/PostStorm.h"

#include <sys/wait.h>

#include <cstdio>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>

#include "core/DatabaseKey.h"
#include "core/Gbk.h"
#include "core/SqliteConnection.h"
#include "tests/support/HttpTestClient.h"

namespace e2e {

namespace {

// Posts wait behind each other for the request lock and a disk sync each; a busy shared machine
// can make that slow without anything being wrong.
constexpr int PostTimeoutMs = 20000;

// Returns capture group 1 of every match, in order of first appearance, with repeats dropped:
// radio buttons for options A, B and C of question 1 all carry name="QuestionID-1", which yields
// "1" once.
std::vector<std::string> UniqueMatches(const std::string& page, const std::regex& pattern) {
    std::vector<std::string> found;
    std::set<std::string> seen;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), pattern); it != std::sregex_iterator();
         ++it) {
        std::string id = (*it)[1].str();
        if (seen.insert(id).second) {
            found.push_back(id);
        }
    }
    return found;
}

}  // namespace

// Fetches /Topic-<index>.htm and throws unless it answered 200 with a TopicID hidden field, so
// callers never build a post from an error page.
TopicForm ReadTopicForm(int port, int topicIndex) {
    testsupport::HttpTestResponse page =
        testsupport::HttpTestClient::Get(port, "/Topic-" + std::to_string(topicIndex) + ".htm");
    std::smatch topicId;
    static const std::regex topicIdPattern(R"(name="TopicID" value="(\d+)\")");
    if (page.status != 200 || !std::regex_search(page.body, topicId, topicIdPattern)) {
        throw std::runtime_error("Topic-" + std::to_string(topicIndex) +
                                 ".htm is not a questionnaire form (status " + std::to_string(page.status) +
                                 ")");
    }
    TopicForm form;
    form.topicId = topicId[1].str();
    form.topicIndex = topicIndex;
    form.questionIds = UniqueMatches(page.body, std::regex(R"(name="QuestionID-(\d+)\")"));
    form.freeTextIds = UniqueMatches(page.body, std::regex(R"(name="SpecialAnswer-(\d+)\")"));
    std::smatch stamp;
    // The PageStamp field is optional; without it pageStamp stays empty and PostBody still sends
    // "PageStamp=" with no value.
    if (std::regex_search(page.body, stamp, std::regex(R"(name="PageStamp" value="([0-9a-f]+)\")"))) {
        form.pageStamp = stamp[1].str();
    }
    // PostBody needs at least one question and reads freeTextIds.front(), so a form lacking either
    // is refused here.
    if (form.questionIds.empty() || form.freeTextIds.empty()) {
        throw std::runtime_error("the questionnaire form has no options or no free-text box");
    }
    return form;
}

std::string PostBody(const TopicForm& form, const std::string& marker) {
    std::string body = "TopicID=" + form.topicId + "&TopicIndex=" + std::to_string(form.topicIndex) +
                       "&IP=6.6.6.6" + "&PageStamp=" + form.pageStamp;
    for (const std::string& id : form.questionIds) {
        body += "&QuestionID-" + id + "=A";
    }
    body += "&SpecialAnswer-" + form.freeTextIds.front() + "=" + marker;
    body += "&btnSubmit=%CC%E1%BD%BB";  // "提交" in GBK, as a browser sends the button
    return body;
}

// The pages arrive in GBK, so the score label is converted once to GBK bytes and searched for in
// the raw body.
bool IsResultPage(int status, const std::string& body) {
    static const std::string scoreLine = core::Utf8ToGbk("您的得分");
    return status == 200 && body.find(scoreLine) != std::string::npos;
}

// The lock lets storm threads add markers while another thread takes snapshots.
void AcknowledgedSoFar::Add(const std::string& marker) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_markers.push_back(marker);
}

// Returns a copy made under the lock, so the caller can read it while threads keep adding.
std::vector<std::string> AcknowledgedSoFar::Snapshot() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_markers;
}

// Runs through the shell with each argument single-quoted and stderr merged into stdout; status is
// -1 when the program did not exit normally.
std::string RunServerCommand(const std::string& home, const std::vector<std::string>& arguments,
                             int& status) {
    std::string command = std::string(QN_SERVER_EXE) + " --home '" + home + "'";
    for (const std::string& argument : arguments) {
        command += " '" + argument + "'";
    }
    command += " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + command);
    }
    std::string output;
    char buffer[4096];
    // Reading to end of file before pclose keeps the program from blocking on a full pipe while
    // pclose waits for it.
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, read);
    }
    const int result = ::pclose(pipe);
    status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// Each of the connections threads posts until stop is set or duration has passed, opening a fresh
// connection per post. Markers are prefix + thread + "-" + sequence, so prefix "s", thread 2,
// sequence 7 gives "s2-7", unique within one storm.
StormResult RunPostStorm(int port, const TopicForm& form, int connections, std::chrono::milliseconds duration,
                         const std::string& prefix, std::atomic<bool>& stop, AcknowledgedSoFar* live) {
    StormResult result;
    std::mutex resultLock;
    const auto deadline = std::chrono::steady_clock::now() + duration;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < connections; ++thread) {
        // Captures the locals by reference, which is sound only because every thread is joined
        // before the function returns.
        threads.emplace_back([&, thread] {
            for (int sequence = 0; !stop.load() && std::chrono::steady_clock::now() < deadline; ++sequence) {
                const std::string marker = prefix + std::to_string(thread) + "-" + std::to_string(sequence);
                std::string error;
                try {
                    testsupport::HttpTestClient client(port, PostTimeoutMs);
                    testsupport::HttpTestResponse answer = client.Request(
                        "POST", "/PostQuestionnaire", PostBody(form, marker),
                        "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n");
                    if (!IsResultPage(answer.status, answer.body)) {
                        error = "status " + std::to_string(answer.status) + " without the result page";
                    }
                } catch (const std::exception& failure) {
                    error = failure.what();
                }
                // live learns of an acknowledged marker before the result lock is taken, so a
                // watcher can see it while the storm still runs.
                if (error.empty() && live != nullptr) {
                    live->Add(marker);
                }
                std::lock_guard<std::mutex> guard(resultLock);
                if (error.empty()) {
                    result.acknowledged.push_back(marker);
                } else {
                    result.unanswered.push_back(marker);
                    result.errors.push_back(marker + ": " + error);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return result;
}

// Opens the database with DatabaseKey() and reads every stored answer in insertion order; the LEFT
// JOIN keeps posts that have no JoinUser row, and their userId becomes -1.
std::vector<StoredPost> ReadStoredPosts(const std::string& databasePath) {
    core::TSqliteConnection connection(databasePath, 5000, core::DatabaseKey());
    auto table = connection.GetTable(
        "SELECT e.JoinUserID, j.UserID, e.Answer, e.SpecialAnswer, e.QuestionScore, e.Score, e.IP "
        "FROM UserEvaluation e LEFT JOIN JoinUser j ON j.JoinUserID = e.JoinUserID ORDER BY "
        "e.UserEvaluationID;");
    std::vector<StoredPost> posts;
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        StoredPost post;
        post.joinUserId = table->FieldAsInteger(0);
        post.userId = table->FieldIsNull(1) ? -1 : table->FieldAsInteger(1);
        post.answer = table->FieldAsString(2);
        post.specialAnswer = table->FieldAsString(3);
        post.questionScore = table->FieldAsString(4);
        post.score = table->FieldAsString(5);
        post.ip = table->FieldAsString(6);
        posts.push_back(std::move(post));
    }
    return posts;
}

// The table name is pasted into the SQL text, so only names the tests themselves pass belong here.
long long CountRows(const std::string& databasePath, const std::string& table) {
    core::TSqliteConnection connection(databasePath, 5000, core::DatabaseKey());
    return connection.GetTableInt("SELECT count(*) FROM " + table + ";");
}

// Joins the rows of SQLite's integrity check with newlines; a sound database reports the single
// row "ok".
std::string IntegrityCheck(const std::string& databasePath) {
    core::TSqliteConnection connection(databasePath, 5000, core::DatabaseKey());
    auto table = connection.GetTable("PRAGMA integrity_check;");
    std::string report;
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        report += (report.empty() ? "" : "\n") + table->FieldAsString(0);
    }
    return report;
}

// Splits on backticks and keeps empty items: "a``b" gives "a", "", "b", and an empty text gives
// one empty item.
std::vector<std::string> ListItems(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('`', start);
        items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return items;
        }
        start = end + 1;
    }
}

}  // namespace e2e

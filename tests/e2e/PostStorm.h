#pragma once
// Many clients posting a questionnaire at once, each post marked by a unique free text, and what the
// database holds afterwards, so every answer a client saw can be matched with exactly one stored row.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace e2e {

// The form of one questionnaire page as the server sent it.
struct TopicForm {
    std::string topicId;
    int topicIndex = 0;
    std::vector<std::string> questionIds;  // in page order, each once
    std::vector<std::string> freeTextIds;  // questions with a free-text box
    std::string pageStamp;                 // the page's stamp, sent back with its answers
};

// Reads "/Topic-<index>.htm" and its form fields; throws std::runtime_error when the page is not a form.
TopicForm ReadTopicForm(int port, int topicIndex);

// A form-urlencoded post answering "A" everywhere, with marker as the first free text and a forged
// "IP" field that the server must replace with the peer's address.
std::string PostBody(const TopicForm& form, const std::string& marker);

// The answer to a stored post: status 200 and the result page with its score line.
bool IsResultPage(int status, const std::string& body);

struct StormResult {
    std::vector<std::string> acknowledged;  // markers answered with the result page
    std::vector<std::string> unanswered;    // markers sent without a result page coming back
    std::vector<std::string> errors;        // what went wrong for the unanswered ones
};

// The markers acknowledged so far, readable while the storm goes on.
class AcknowledgedSoFar {
public:
    void Add(const std::string& marker);
    std::vector<std::string> Snapshot() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_markers;
};

// `connections` threads post in a loop, one connection per post, until `duration` has passed or
// `stop` is set. Markers are prefix + thread + "-" + sequence.
StormResult RunPostStorm(int port, const TopicForm& form, int connections, std::chrono::milliseconds duration,
                         const std::string& prefix, std::atomic<bool>& stop,
                         AcknowledgedSoFar* live = nullptr);

// Runs the server program once with --home and the arguments, and returns what it printed on
// standard output and error; its exit status goes to `status`.
std::string RunServerCommand(const std::string& home, const std::vector<std::string>& arguments, int& status);

// One stored participation, read from outside the server.
struct StoredPost {
    long long joinUserId = 0;
    long long userId = -1;  // -1: the UserEvaluation row has no JoinUser row
    std::string answer;
    std::string specialAnswer;
    std::string questionScore;
    std::string score;
    std::string ip;
};

// Every UserEvaluation row with its JoinUser row (opened with the key the server uses).
std::vector<StoredPost> ReadStoredPosts(const std::string& databasePath);
long long CountRows(const std::string& databasePath, const std::string& table);
std::string IntegrityCheck(const std::string& databasePath);

// The list items (backtick-separated) of a stored list column.
std::vector<std::string> ListItems(const std::string& text);

}  // namespace e2e

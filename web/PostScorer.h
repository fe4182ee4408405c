#pragma once
// Scores one posted questionnaire: refuses inactive topics, grades the answers against the cached
// questions, stores the participation and its evaluation in one savepoint of a group commit, and
// builds the result page.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "web/PostOutcome.h"
#include "web/Questionnaire.h"
#include "web/User.h"
#include "web/UserAnswer.h"

namespace web {

class TPostScorer {
public:
    // Grades against the topics of this snapshot: the one that served the form.
    TPostScorer(TQuestionnaire& engine, TSnapshotPtr snapshot);

    // The result page (UTF-8), returned once the post is durably stored; the default result page
    // for a refused or failed post, after which nothing is stored. The caller must not hold the
    // connection's request lock: the post is stored with the others arriving at the same time.
    std::string ScorePost(const std::string& user, const TParameters& parameters);
    // The same, telling what became of the post: stored, refused (and why) or not stored for a
    // failure (written to the log and to standard error).
    TPostOutcome Score(const std::string& user, const TParameters& parameters);

    // Marks a result page whose answers are stored, so its script lets the browser's draft go.
    static constexpr const char* StoredMarker = "<span id=\"PostStored\" hidden></span>";

private:
    enum class TState { New, Repeat, Locked };

    // What one graded post turns into: the stored columns and the shown body.
    struct TEvaluation {
        double total = 0;
        std::string scoreItems;
        std::string answerItems;
        std::string freeItems;
        std::string body;
    };

    // Inside the post's savepoint; may run again when its transaction had to be begun anew.
    TPostOutcome ScoreInTransaction(const std::string& user, const TParameters& parameters);
    TPostOutcome ScoreActiveTopic(const std::string& user, std::int64_t topicId,
                                  const TParameters& parameters);
    // The result page of a post stored before under this submission id by the same respondent to
    // the same topic (a reload, a second tap, a resend); nothing when there is none.
    std::optional<std::string> EarlierSubmission(const std::string& submissionId, const TTopic* topic,
                                                 const TUser& respondent);
    void RememberSubmission(const std::string& submissionId, std::int64_t joinUserId);
    bool TopicIsActive(std::int64_t topicId);
    TUser ReadRespondent(const std::string& user);
    TPostOutcome LockedPage(const TTopic* topic, std::int64_t joinUserId);
    // The answers per question; nothing when a choice holds more than one letter or a question more
    // values than it has options, which no form of the topic sends.
    std::optional<std::vector<TUserAnswer>> CollectAnswers(const TTopic& topic,
                                                           const TParameters& parameters) const;
    TEvaluation Evaluate(const TTopic& topic, const TUser& respondent,
                         std::vector<TUserAnswer>& answers) const;
    std::string Header(const TUser& respondent) const;
    // The JoinUserID of the participation stored.
    std::int64_t Store(TState state, const TTopic& topic, const TUser& respondent, std::int64_t joinUserId,
                       const TEvaluation& evaluation, const std::string& ip);
    std::string ScoringStandard(const TTopic& topic) const;
    std::string ResultPage(const TTopic& topic, const std::string& body) const;
    std::string StoredResultPage(const TTopic& topic, const std::string& body) const;
    std::string DefaultPage() const;

    TQuestionnaire& m_engine;
    TSnapshotPtr m_snapshot;
    core::TSqliteConnection& m_connection;
};

}  // namespace web

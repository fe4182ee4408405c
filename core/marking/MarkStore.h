#pragma once
// Marks given by hand to the free-text answers of essay questions (a question without options, with
// a free-text box and a positive score). Every mark is stored with the evaluation's Score and
// QuestionScore recomputed from the automatic grades plus the marks, in one transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/SqliteConnection.h"

namespace core::marking {

// A topic whose answers are marked by hand (Topic.MarkByHand = 1).
struct MarkTopic {
    std::int64_t topicId = 0;
    std::string title;
};

// One stored free-text answer of an essay question, with its mark when it has one.
struct MarkItem {
    std::int64_t evaluationId = 0;
    std::int64_t questionId = 0;
    std::string sno;
    std::string questionTitle;  // as stored (HTML); windows and sheets show its plain text
    std::string respondent;     // the user name, "匿名" for an anonymous respondent
    std::string time;           // the evaluation's CreateDate
    std::string text;           // the answer, plain text as typed
    double fullScore = 0;
    std::optional<double> points;
    std::string comment;
    std::int64_t markId = 0;  // the stored mark's row, 0 for none: names the version a marker saw
};

enum class MarkState { All, Unmarked, Marked };

struct MarkFilter {
    MarkState state = MarkState::Unmarked;
    std::int64_t questionId = 0;  // 0: every question
    std::string respondent;       // empty: everyone
};

enum class MarkOutcome {
    Saved,
    ChangedUnderYou,  // saved, but someone else had marked the answer since it was read
    Refused,          // nothing stored; the message says why
};

struct MarkResult {
    MarkOutcome outcome = MarkOutcome::Refused;
    std::string message;
};

// Points as typed ("3", "2.5"), read the same whatever the program's locale; nothing for other text.
std::optional<double> ReadPoints(const std::string& text);

// The message for points typed as text against a full score; empty when they are acceptable.
// Points go from 0 to the full score in steps of a half point; the full score itself is always
// accepted, also when it is not a multiple of a half.
std::string CheckPoints(const std::string& text, double fullScore);

// Messages shown by the window and the sheet import alike.
inline constexpr const char* UnknownEvaluation = "没有这份答卷";
inline constexpr const char* UnknownQuestion = "这份答卷中没有这道问答题";
inline constexpr const char* NotMarkedByHand = "这份答卷所属的问卷不是人工批卷";
inline constexpr const char* ChangedUnderYouMessage = "这份答案刚被别人批改过，已改为您的评分";

class MarkStore {
public:
    // Adds the marks table to a file that lacks it.
    explicit MarkStore(TSqliteConnection& connection);

    std::vector<MarkTopic> Topics();
    bool IsMarkTopic(std::int64_t topicId);
    // The topic's answers to essay questions that hold text, in evaluation order, then question order.
    std::vector<MarkItem> Answers(std::int64_t topicId, const MarkFilter& filter = {MarkState::All, 0, {}});
    // Essay answers of the topic that hold text and have no mark yet.
    int LeftToMark(std::int64_t topicId);

    // Stores (or replaces) the mark and recomputes the evaluation's scores. seenMarkId is the markId
    // of the answer as the caller read it: another one stored since gives ChangedUnderYou.
    MarkResult SaveMark(std::int64_t evaluationId, std::int64_t questionId, const std::string& points,
                        const std::string& comment, std::int64_t seenMarkId);

    // Where the import checks a row: the message, or empty when the mark can be stored.
    std::string CheckTarget(std::int64_t evaluationId, std::int64_t questionId, double* fullScore);

    // For a sheet of marks: stores each (evaluation, question, points, comment) inside the caller's
    // transaction, after every row passed its checks.
    void StoreChecked(std::int64_t evaluationId, std::int64_t questionId, double points,
                      const std::string& comment);

    TSqliteConnection& Connection() { return m_connection; }

private:
    void Recompute(std::int64_t evaluationId);

    TSqliteConnection& m_connection;
};

// The marks of a participation's evaluation in a topic marked by hand, to show below its stored
// result page (which keeps the score of the moment of the post): the score now and, per answered
// essay, its points and comment or "待批改". Empty for a topic not marked by hand. The marker's
// texts are escaped. The web's answer page and the statistics console's answer sheet both show it.
// Throws on a database error.
std::string MarksSectionHtml(TSqliteConnection& connection, std::int64_t joinUserId);

}  // namespace core::marking

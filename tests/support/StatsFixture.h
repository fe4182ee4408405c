#pragma once
// A test database with helpers that insert questionnaires, parts, questions, topics, users and
// stored submissions, for the statistics tests.

#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/TestDatabase.h"

namespace testsupport {

struct StatsQuestion {
    int type = 1;
    std::string title = "题目";
    std::string intro;
    std::string content = "甲`乙`丙";
    std::string answer;
    std::int64_t mno = 0;
    int sno = 1;
    std::optional<double> score;
    std::string subScore;
};

// A question of the type, in the part (0: none), with the score and score list.
inline StatsQuestion MakeQuestion(int type, std::int64_t mno = 0, std::optional<double> score = std::nullopt,
                                  const std::string& subScore = "") {
    StatsQuestion question;
    question.type = type;
    question.mno = mno;
    question.score = score;
    question.subScore = subScore;
    return question;
}

struct StatsSubmission {
    std::optional<double> score;
    std::string answer;
    std::string questionScore;
    std::string ip = "10.0.0.1";
    std::string createDate = "2024-03-01 10:00:00";
    std::string evaluation = "<p>结果</p>";
};

class StatsFixture {
public:
    core::TSqliteConnection& Connection() { return m_database.Db().Connection(); }
    TestDatabase& Database() { return m_database; }

    std::int64_t AddQuestionnaire(std::optional<double> score, const std::string& evaluation = "");
    std::int64_t AddPart(std::int64_t questionnaireId, const std::string& title);
    std::int64_t AddQuestion(std::int64_t questionnaireId, const StatsQuestion& question);
    std::int64_t AddTopic(std::int64_t questionnaireId, const std::string& title = "话题", int active = 1,
                          int topicType = 1);
    std::int64_t AddUser(const std::string& userName, const std::string& sex = "",
                         const std::string& birthday = "", const std::string& name = "");
    // A JoinUser row and, when given, its UserEvaluation row; returns the JoinUserID.
    std::int64_t AddSubmission(std::int64_t topicId, std::int64_t userId,
                               const std::optional<StatsSubmission>& submission = StatsSubmission{});

private:
    TestDatabase m_database;
};

}  // namespace testsupport

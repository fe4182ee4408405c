/*
 * Inserts one hand-marked topic with its questionnaire, three questions, a user and two
 * evaluations through the caller's connection, and returns the new ids for the tests to look up;
 * StoredScores then reads back what a marking step left in an evaluation. Questions and
 * evaluations are added by two local lambdas, each of which takes its id from LastInsertRowId
 * right after its own INSERT.
 */
#include "tests/support/MarkingFixture.h"

#include <string>

#include "core/NumberText.h"

namespace testsupport {

MarkingRows AddMarkingRows(core::TSqliteConnection& c) {
    MarkingRows rows;
    c.Execute(
        "INSERT INTO Questionnaire (CategoryID, Title, Score, CreateDate) VALUES (2, '期末测验', 10, "
        "'2024-01-01 00:00:00');");
    const std::int64_t questionnaireId = c.LastInsertRowId();
    const auto addQuestion = [&](const std::string& content, int special, int sno, double score) {
        c.Execute(
            "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, "
            "MaxChoiceCount, Title, Content, Answer, MNo, SNo, Score) VALUES (?, 1, ?, 0, 0, ?, ?, 'A', 0, "
            "?, ?);",
            {questionnaireId, std::int64_t{special}, "第" + std::to_string(sno) + "题<b>说明</b>", content,
             std::int64_t{sno}, score});
        return c.LastInsertRowId();
    };
    rows.choiceId = addQuestion("对`错", 0, 1, 2);
    rows.essayId = addQuestion("", 1, 2, 5);
    rows.shortId = addQuestion("", 1, 3, 3);
    c.Execute(
        "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
        "CreateDate, Active) VALUES (2, ?, 0, 1, 1, '期末', '2024-01-01 00:00:00', 1);",
        {questionnaireId});
    rows.topicId = c.LastInsertRowId();
    c.Execute("INSERT INTO User (Username, CreateDate) VALUES ('alice', '2024-01-01 00:00:00');");
    const std::int64_t alice = c.LastInsertRowId();
    const auto addEvaluation = [&](std::int64_t userId, const std::string& score, const std::string& scores,
                                   const std::string& answer, const std::string& texts) {
        // The JoinUser insert must come directly before the evaluation insert, because the
        // evaluation's JoinUserID is read from LastInsertRowId while its parameter list is built.
        c.Execute("INSERT INTO JoinUser (TopicID, UserID) VALUES (?, ?);", {rows.topicId, userId});
        c.Execute(
            "INSERT INTO UserEvaluation (JoinUserID, Score, QuestionScore, Answer, SpecialAnswer, "
            "Evaluation, CreateDate) VALUES (?, ?, ?, ?, ?, '<p>结果</p>', '2024-03-01 10:00:00');",
            {c.LastInsertRowId(), score, scores, answer, texts});
        return c.LastInsertRowId();
    };
    // Per-question values are separated by backticks in question order, so "2`0`0" gives the
    // choice 2 points and each essay 0, and the answers and texts follow the same layout.
    rows.aliceEval = addEvaluation(alice, "2", "2`0`0", "A``", "`因为光速不变`答案二");
    rows.anonEval = addEvaluation(0, "0", "0`0`0", "B``", "`<script>alert(1)</script>`");
    return rows;
}

std::string StoredScores(core::TSqliteConnection& c, std::int64_t evaluationId) {
    const auto row = c.GetTable("SELECT Score, QuestionScore FROM UserEvaluation WHERE UserEvaluationID = ?;",
                                {evaluationId});
    return core::FormatNumber(row->FieldAsDouble(0)) + "|" + row->FieldAsString(1);
}

}  // namespace testsupport

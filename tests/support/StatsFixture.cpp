/*
 * Inserts rows for the statistics tests with fixed filler values, so a test states only the
 * columns it is about. Each helper runs one parameterised INSERT on the fixture's connection and
 * returns the new row's id from LastInsertRowId. Calls must therefore go parent before child: a
 * questionnaire before its parts, questions and topics, and a topic and a user before a submission
 * that names them.
 */
#include "tests/support/StatsFixture.h"

namespace testsupport {

namespace {

// An absent number is bound as SQL NULL rather than 0, so a test can tell an unscored
// questionnaire, question or submission from one scored 0.
core::SqlValue Optional(const std::optional<double>& value) {
    return value ? core::SqlValue(*value) : core::SqlValue();
}

// Empty text becomes NULL, so a user made with the defaults has NULL sex, birthday and name rather
// than empty strings.
core::SqlValue TextOrNull(const std::string& text) {
    return text.empty() ? core::SqlValue() : core::SqlValue(text);
}

}  // namespace

std::int64_t StatsFixture::AddQuestionnaire(std::optional<double> score, const std::string& evaluation) {
    Connection().Execute(
        "INSERT INTO Questionnaire (CategoryID, Title, Content, Evaluation, Score, CreateDate) "
        "VALUES (1, '问卷', '', ?, ?, '2024-01-01 08:00:00')",
        {evaluation, Optional(score)});
    // Read right after the insert on the same connection, so it is the id of the row just added.
    return Connection().LastInsertRowId();
}

std::int64_t StatsFixture::AddPart(std::int64_t questionnaireId, const std::string& title) {
    Connection().Execute("INSERT INTO QuestionPart (QuestionnaireID, Title, Intro) VALUES (?, ?, '')",
                         {questionnaireId, title});
    return Connection().LastInsertRowId();
}

// question.mno holds the part id (0 for none, as MakeQuestion sets it). The int fields are widened
// with std::int64_t{...}, the type the ids are bound as. SpecialAnswer, Required and
// MaxChoiceCount are always 0.
std::int64_t StatsFixture::AddQuestion(std::int64_t questionnaireId, const StatsQuestion& question) {
    Connection().Execute(
        "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
        "Title, "
        "Intro, Content, Answer, MNo, SNo, Score, SubScore) VALUES (?, ?, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?)",
        {questionnaireId, std::int64_t{question.type}, question.title, question.intro, question.content,
         question.answer, question.mno, std::int64_t{question.sno}, Optional(question.score),
         question.subScore});
    return Connection().LastInsertRowId();
}

std::int64_t StatsFixture::AddTopic(std::int64_t questionnaireId, const std::string& title, int active,
                                    int topicType) {
    Connection().Execute(
        "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, Note, "
        "Evaluation, CreateDate, Active) VALUES (?, ?, 0, 0, 0, ?, '', '', '2024-02-01 09:00:00', ?)",
        {std::int64_t{topicType}, questionnaireId, title, std::int64_t{active}});
    return Connection().LastInsertRowId();
}

// Username is bound as given even when empty; only name, sex and birthday go through TextOrNull.
std::int64_t StatsFixture::AddUser(const std::string& userName, const std::string& sex,
                                   const std::string& birthday, const std::string& name) {
    Connection().Execute(
        "INSERT INTO User (Username, Name, Sex, Birthday, IP, CreateDate, Permission) "
        "VALUES (?, ?, ?, ?, '192.168.1.9', '2023-05-06 07:08:09', 0)",
        {userName, TextOrNull(name), TextOrNull(sex), TextOrNull(birthday)});
    return Connection().LastInsertRowId();
}

std::int64_t StatsFixture::AddSubmission(std::int64_t topicId, std::int64_t userId,
                                         const std::optional<StatsSubmission>& submission) {
    // The JoinUser row is written in every case. Passing std::nullopt gives a user who joined the
    // topic but has no UserEvaluation row. The default StatsSubmission{} stores a row with a NULL
    // score and the struct's default text.
    Connection().Execute("INSERT INTO JoinUser (TopicID, UserID) VALUES (?, ?)", {topicId, userId});
    const std::int64_t joinUserId = Connection().LastInsertRowId();
    if (submission) {
        Connection().Execute(
            "INSERT INTO UserEvaluation (JoinUserID, Score, QuestionScore, Answer, SpecialAnswer, "
            "Evaluation, IP, "
            "CreateDate) VALUES (?, ?, ?, ?, '', ?, ?, ?)",
            {joinUserId, Optional(submission->score), submission->questionScore, submission->answer,
             submission->evaluation, submission->ip, submission->createDate});
    }
    return joinUserId;
}

}  // namespace testsupport

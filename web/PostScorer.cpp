/*
 * Grades and stores one posted questionnaire and builds the result page sent back for it. Score
 * runs the whole job inside the database's group commit and turns SQLite failures into 503 and any
 * other exception into 500. ScoreInTransaction checks the topic id and whether the topic is
 * active. ScoreActiveTopic then handles the rest in order: it replays an earlier submission,
 * decides whether the respondent is new, repeating or locked out, collects and checks the answers,
 * evaluates them, stores them and remembers the submission id. All steps share the connection
 * taken from the engine and the snapshot that served the form.
 */
#include "web/PostScorer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "core/AsciiText.h"
#include "core/DateText.h"
#include "core/Encodings.h"
#include "core/Gbk.h"
#include "core/ListText.h"
#include "core/NumberText.h"
#include "core/SqliteError.h"
#include "core/TextEscaping.h"
#include "web/AnswerGrader.h"

namespace web {

namespace {

// The first parameter of that name, compared without regard to case; empty when there is none.
std::string ParameterValue(const TParameters& parameters, std::string_view name) {
    // Both names are lowercased, and the first match wins, so a repeated "TopicID" uses its first
    // value.
    const std::string wanted = core::LowerAscii(name);
    for (const auto& [parameterName, value] : parameters) {
        if (core::LowerAscii(parameterName) == wanted) {
            return value;
        }
    }
    return {};
}

// "yyyy-m-d hh:nn:ss", the time shown under a result.
std::string ShownTime(const std::tm& time) {
    char buffer[48];
    // The month and day are not padded but the time is, so 9:05:03 prints as "09:05:03"; tm_year
    // counts from 1900 and tm_mon from 0.
    std::snprintf(buffer, sizeof buffer, "%d-%d-%d %02d:%02d:%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return buffer;
}

// A letter value holding the list separator would add an item to the stored Answer column and
// shift every later answer against its question.
std::string AnswerItem(std::string letters) {
    // Each separator becomes a space, so one letter value always stays one list item.
    std::replace(letters.begin(), letters.end(), core::ListSeparator, ' ');
    return letters;
}

// Free text beyond this many characters is cut off: a feedback box holds a few paragraphs, and the
// stored column and the result page must not grow with whatever a client sends.
constexpr std::size_t MaxFreeTextCharacters = 4000;

constexpr const char* StoppedMessage = "此问卷已停止作答，您的答案没有保存。";

std::string CappedFreeText(const std::string& text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Characters are counted by UTF-8 lead bytes (any byte not of the form 10xxxxxx), so the
        // cut never splits a character.
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // The old count is compared before it is incremented, so the cut falls before the 4001st
        // character: 4000 three-byte characters keep 12000 bytes.
        if (startsCharacter && characters++ == MaxFreeTextCharacters) {
            return text.substr(0, i);
        }
    }
    return text;
}

}  // namespace

TPostScorer::TPostScorer(TQuestionnaire& engine, TSnapshotPtr snapshot)
    : m_engine(engine), m_snapshot(std::move(snapshot)), m_connection(engine.Database().Connection()) {}

std::string TPostScorer::ScorePost(const std::string& user, const TParameters& parameters) {
    // Refusals that carry no page of their own fall back to the engine's default result page.
    TPostOutcome outcome = Score(user, parameters);
    return outcome.page.empty() ? DefaultPage() : std::move(outcome.page);
}

TPostOutcome TPostScorer::Score(const std::string& user, const TParameters& parameters) {
    // An empty post is refused before any transaction is started.
    if (parameters.empty()) {
        return TPostOutcome::Refused(400, "没有收到答卷。");
    }
    try {
        TPostOutcome outcome;
        // The page is built inside the post's savepoint and returned only once the transaction
        // that holds it is durable: a result page is never sent for a post a crash could lose.
        m_engine.Database().GroupCommit().Run([&] { outcome = ScoreInTransaction(user, parameters); });
        return outcome;
    } catch (const core::SqliteError& error) {
        // The post's savepoint, or its whole transaction, was rolled back: nothing of it is stored.
        // Standard error too: the log may lie on the disk that just filled up.
        const std::string line = "A post could not be stored: " + std::string(error.what());
        m_engine.Log().Log(line);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        // Busy is tested before full, and any other SQLite failure is reported as a failure to
        // write.
        const char* reason = error.IsBusy()   ? "数据库正忙"
                             : error.IsFull() ? "服务器的磁盘已满"
                                              : "服务器无法写入数据";
        return TPostOutcome::Refused(503, std::string(reason) + "，您的答案没有保存。");
    } catch (const std::exception& error) {
        // Any other exception, including the invalid_argument from ReadRespondent, is logged and
        // answered with 500.
        m_engine.Log().Log(error.what());
        return TPostOutcome::Refused(500, "服务器处理答卷时出错，您的答案没有保存。");
    }
}

TPostOutcome TPostScorer::ScoreInTransaction(const std::string& user, const TParameters& parameters) {
    const std::string topicIdText = ParameterValue(parameters, "TopicID");
    // A number that is not a whole number names no topic.
    const auto topicId = core::IsNumber(topicIdText) ? core::ParseInteger(topicIdText) : std::nullopt;
    if (!topicId || !TopicIsActive(*topicId)) {
        return TPostOutcome::Refused(403, StoppedMessage);
    }
    return ScoreActiveTopic(user, *topicId, parameters);
}

TPostOutcome TPostScorer::ScoreActiveTopic(const std::string& user, std::int64_t topicId,
                                           const TParameters& parameters) {
    const TUser respondent = ReadRespondent(user);
    // Graded against the questions of the snapshot that served the form; Active is read above.
    const TTopic* topic = m_snapshot->Find(topicId);
    const std::string submissionId = ParameterValue(parameters, "SubmissionID");
    if (!submissionId.empty()) {
        // A SubmissionID already stored for this topic and respondent returns the stored result
        // with 200, and nothing is stored a second time.
        if (auto earlier = EarlierSubmission(submissionId, topic, respondent)) {
            return {200, std::move(*earlier), {}};
        }
    }
    TState state = TState::New;
    std::int64_t joinUserId = 0;
    // Anonymous respondents are never looked up, so each of their posts is a new entry.
    if (respondent.UserID != "0") {
        const core::SqlParams topicAndUser{topicId, respondent.Number};
        joinUserId = m_connection.GetTableInt(
            "SELECT JoinUserID FROM JoinUser WHERE TopicID = ? AND UserID = ? ORDER BY JoinUserID LIMIT 1",
            topicAndUser);
        const std::int64_t canRepost =
            m_connection.GetTableInt("SELECT CanRepost FROM Topic WHERE TopicID = ?", {topicId});
        // Only a positive JoinUserID counts as an earlier answer; the lowest id is the one picked.
        // CanRepost above 0 allows the stored answer to be overwritten, otherwise the respondent
        // is locked out.
        if (joinUserId > 0) {
            state = canRepost > 0 ? TState::Repeat : TState::Locked;
        }
    }
    if (state == TState::Locked) {
        return LockedPage(topic, joinUserId);
    }
    if (topic == nullptr) {
        return TPostOutcome::Refused(403, StoppedMessage);
    }
    std::optional<std::vector<TUserAnswer>> answers = CollectAnswers(*topic, parameters);
    // One stray or surplus choice refuses the whole post.
    if (!answers) {
        return TPostOutcome::Refused(400, "答卷中有本问卷没有的选项，您的答案没有保存。");
    }
    const TEvaluation evaluation = Evaluate(*topic, respondent, *answers);
    const std::int64_t stored =
        Store(state, *topic, respondent, joinUserId, evaluation, ParameterValue(parameters, "IP"));
    if (!submissionId.empty()) {
        RememberSubmission(submissionId, stored);
    }
    return {200,
            StoredResultPage(*topic, TAnswerGrader::WithMarkWords(evaluation.body) + ScoringStandard(*topic)),
            {}};
}

std::optional<std::string> TPostScorer::EarlierSubmission(const std::string& submissionId,
                                                          const TTopic* topic, const TUser& respondent) {
    if (topic == nullptr) {
        return std::nullopt;
    }
    // The joins limit the match to this topic and this user, so a submission id reused by another
    // respondent or topic matches nothing.
    const auto rows = m_connection.GetTable(
        "SELECT e.Evaluation FROM PostSubmission s JOIN UserEvaluation e ON e.UserEvaluationID = "
        "s.UserEvaluationID JOIN JoinUser j ON j.JoinUserID = e.JoinUserID WHERE s.SubmissionID = ? AND "
        "j.TopicID = ? AND j.UserID = ?",
        {submissionId, topic->TopicID, respondent.Number});
    if (rows->Eof()) {
        return std::nullopt;
    }
    return StoredResultPage(*topic,
                            TAnswerGrader::WithMarkWords(rows->FieldAsString(0)) + ScoringStandard(*topic));
}

void TPostScorer::RememberSubmission(const std::string& submissionId, std::int64_t joinUserId) {
    // If no evaluation row exists for joinUserId, the SELECT yields no row and nothing is
    // inserted; a repeated id replaces its earlier link.
    m_connection.Execute(
        "INSERT OR REPLACE INTO PostSubmission (SubmissionID, UserEvaluationID) SELECT ?, UserEvaluationID "
        "FROM UserEvaluation WHERE JoinUserID = ?",
        {submissionId, joinUserId});
}

bool TPostScorer::TopicIsActive(std::int64_t topicId) {
    // Only an Active value of exactly 1 counts as open.
    return m_connection.GetTableInt("SELECT Active FROM Topic WHERE TopicID = ?", {topicId}) == 1;
}

TUser TPostScorer::ReadRespondent(const std::string& user) {
    if (user.empty() || user == "0") {
        // Anonymous respondents get UserID "0", number 0, the name "匿名", no sex and photo "0".
        return {"0", 0, "匿名", "", "0"};
    }
    const auto userId = core::ParseInteger(user);
    if (!userId) {
        throw std::invalid_argument("'" + user + "' is not a valid UserID");
    }
    // UserID is written back from the parsed number, so the text used later is always in its
    // parsed form.
    TUser respondent{std::to_string(*userId), *userId, "", "", ""};
    const auto rows =
        m_connection.GetTable("SELECT Username, Sex, Photo FROM User WHERE UserID = ?", {*userId});
    // An id with no User row keeps an empty name, sex and photo.
    if (!rows->Eof()) {
        respondent.Name = core::StoredTextToPlain(rows->FieldAsString(0));
        respondent.Sex = rows->FieldAsString(1);
        respondent.Photo = rows->FieldAsString(2);
    }
    return respondent;
}

TPostOutcome TPostScorer::LockedPage(const TTopic* topic, std::int64_t joinUserId) {
    const std::string message = "您已经答过此问卷，此问卷不能重复作答，这次的答案没有保存。";
    if (topic == nullptr) {
        return TPostOutcome::Refused(403, message);
    }
    const std::string earlier = m_connection.GetTableString(
        "SELECT Evaluation FROM UserEvaluation WHERE JoinUserID = ?", {joinUserId});
    const std::string body = "<img src=\"" + m_engine.TemplateUrl("topic-lock.gif") +
                             "\" alt=\"您已答过此问卷\"><br><br>" + TAnswerGrader::WithMarkWords(earlier) +
                             ScoringStandard(*topic);
    // The refusal carries the earlier result page, so ScorePost sends that page instead of the
    // default.
    return TPostOutcome::Refused(403, message, ResultPage(*topic, body));
}

std::optional<std::vector<TUserAnswer>> TPostScorer::CollectAnswers(const TTopic& topic,
                                                                    const TParameters& parameters) const {
    std::vector<TUserAnswer> answers;
    std::vector<std::size_t> valuesLeft;
    // answers[i] belongs to topic.Questions[i]; Evaluate relies on this by indexing both arrays
    // with the same i.
    answers.reserve(topic.Questions.size());
    std::unordered_map<std::string, std::size_t> choiceFields;
    std::unordered_map<std::string, std::size_t> textFields;
    for (const TGradedQuestion& question : topic.Questions) {
        const std::string id = std::to_string(question.QuestionID);
        choiceFields.emplace("questionid-" + id, answers.size());
        textFields.emplace("specialanswer-" + id, answers.size());
        answers.push_back({question.QuestionID, std::string(topic.Questions.Sno(question)), "", "", 0});
        // Each question accepts at most OptionCount choice values, so a question without options
        // rejects every choice value.
        valuesLeft.push_back(question.OptionCount);
    }
    for (const auto& [name, value] : parameters) {
        const std::string field = core::LowerAscii(name);
        if (const auto choice = choiceFields.find(field); choice != choiceFields.end()) {
            // A form sends one letter per chosen option, at most one per option: anything beyond
            // was not sent by the page and is not stored as if it had been.
            if (value.size() > 1 || valuesLeft[choice->second] == 0) {
                return std::nullopt;
            }
            --valuesLeft[choice->second];
            std::string& letters = answers[choice->second].Answer;
            if (!letters.empty()) {
                // Chosen letters are joined with commas in the order they were sent, for example
                // "A,C".
                letters += ',';
            }
            letters += value;
        } else if (const auto text = textFields.find(field); text != textFields.end()) {
            // A later text field for the same question replaces the earlier one.
            answers[text->second].SpecialAnswer = CappedFreeText(value);
        }
    }
    return answers;
}

TPostScorer::TEvaluation TPostScorer::Evaluate(const TTopic& topic, const TUser& respondent,
                                               std::vector<TUserAnswer>& answers) const {
    // A topic Score of "0" marks an ungraded topic: then no scores, marks, total or score items
    // are produced.
    const bool graded = topic.Score != "0";
    TEvaluation evaluation;
    if (graded) {
        for (std::size_t i = 0; i < answers.size(); ++i) {
            answers[i].Score =
                TAnswerGrader::Grade(topic.Questions.Rule(topic.Questions[i]), answers[i].Answer);
            evaluation.total += answers[i].Score;
        }
        // The summed total passes through core::ParticipationTotal before it is shown and stored.
        evaluation.total = core::ParticipationTotal(evaluation.total);
    }

    std::string answerLine;
    std::string feedbackLines;
    core::TSArray answerItems;
    core::TSArray freeItems;
    core::TSArray scoreItems;
    bool hasFeedback = false;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const TUserAnswer& answer = answers[i];
        answerItems.push_back(AnswerItem(answer.Answer));
        // An unanswered question shows "?"; the letters come from the client, so they are escaped.
        answerLine += answer.SNO + "、" + (answer.Answer.empty() ? "?" : core::HtmlEscape(answer.Answer));
        if (graded) {
            const TGradedQuestion& question = topic.Questions[i];
            // An essay (no options, a score) is marked by hand later: no cross for what no one graded.
            const bool essay = question.OptionCount == 0 && question.Score > 0 &&
                               !core::CleanFreeText(answer.SpecialAnswer).empty();
            answerLine +=
                essay ? "(待批改)" : TAnswerGrader::Mark(topic.Questions.Rule(question), answer.Score);
            scoreItems.push_back(core::FormatNumber(answer.Score));
        }
        answerLine += "&nbsp;&nbsp;";
        // An item is pushed for every question, even an empty one, so stored free texts keep their
        // position; only non-empty texts are listed under feedback.
        freeItems.push_back(core::CleanFreeText(answer.SpecialAnswer));
        if (!freeItems.back().empty()) {
            hasFeedback = true;
            feedbackLines += answer.SNO + "、" + core::HtmlEscape(answer.SpecialAnswer) + "<br>";
        }
    }

    std::string& body = evaluation.body;
    body =
        Header(respondent) + "<img src=\"" + m_engine.TemplateUrl("Title-Score.gif") + "\" alt=\"答题结果\">";
    if (graded) {
        body += "<br><br>您的得分：<font color=red><b>" + core::FormatNumber(evaluation.total) +
                "</b></font> (" + topic.Score + ")";
    }
    body += "<br><br>您的答案：" + answerLine + "<br>";
    if (hasFeedback) {
        body += "<br>您的反馈：<br>" + feedbackLines;
        // freeItems is filled only when some feedback was given; otherwise it stays empty.
        evaluation.freeItems = core::PlainTextToStored(core::JoinList(freeItems));
    }
    body += "<br><img src=\"" + m_engine.TemplateUrl("clock.gif") + "\" alt=\"\"> " +
            ShownTime(core::LocalTime(m_engine.Now()));

    evaluation.answerItems = core::JoinList(answerItems);
    evaluation.scoreItems = core::JoinList(scoreItems);
    return evaluation;
}

std::string TPostScorer::Header(const TUser& respondent) const {
    // A photo value that is not a number drops the whole header, so only numeric face image names
    // go into the URL.
    if (!core::IsNumber(respondent.Photo)) {
        return {};
    }
    // The name may come from a registration form, so it is shown as text.
    std::string name = core::HtmlEscape(respondent.Name);
    if (respondent.Sex == "男") {
        name = "<font color=blue>" + name + "</font>";
    } else if (respondent.Sex == "女") {
        name = "<font color=red>" + name + "</font>";
    }
    return "<img src=\"" + m_engine.TemplateUrl("face-" + respondent.Photo + ".gif") + "\" alt=\"\"> <b>" +
           name + "</b><br><br>";
}

std::int64_t TPostScorer::Store(TState state, const TTopic& topic, const TUser& respondent,
                                std::int64_t joinUserId, const TEvaluation& evaluation,
                                const std::string& ip) {
    const std::string now = core::FormatDateTime(core::LocalTime(m_engine.Now()));
    // Score goes in as text; the FLOAT column stores it as a number.
    const std::string total = core::FormatNumber(evaluation.total);
    // The evaluation row uses LastInsertRowId, so it must be inserted straight after the JoinUser
    // row with no other insert in between.
    if (state == TState::New) {
        const core::SqlParams topicAndUser{topic.TopicID, respondent.Number};
        m_connection.Execute("INSERT INTO JoinUser (TopicID, UserID) VALUES (?, ?)", topicAndUser);
        const std::int64_t newJoinUserId = m_connection.LastInsertRowId();
        m_connection.Execute(
            "INSERT INTO UserEvaluation (JoinUserID, Score, QuestionScore, Answer, SpecialAnswer, "
            "Evaluation, IP, "
            "CreateDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {newJoinUserId, total, evaluation.scoreItems, evaluation.answerItems, evaluation.freeItems,
             evaluation.body, ip, now});
        return newJoinUserId;
    }
    // A repeat post overwrites the respondent's single evaluation row in place.
    m_connection.Execute(
        "UPDATE UserEvaluation SET Score = ?, QuestionScore = ?, Answer = ?, SpecialAnswer = ?, Evaluation = "
        "?, "
        "IP = ?, CreateDate = ? WHERE JoinUserID = ?",
        {total, evaluation.scoreItems, evaluation.answerItems, evaluation.freeItems, evaluation.body, ip, now,
         joinUserId});
    return joinUserId;
}

std::string TPostScorer::ScoringStandard(const TTopic& topic) const {
    // A topic without an evaluation text gets no scoring standard section.
    if (topic.Evaluation.empty()) {
        return {};
    }
    return "<br><br><img src=\"" + m_engine.TemplateUrl("Title-ScoreStandard.gif") +
           "\" alt=\"评分标准\"><br><br>" + topic.Evaluation;
}

std::string TPostScorer::ResultPage(const TTopic& topic, const std::string& body) const {
    const std::string title = "问卷评价 - " + topic.QuestionnaireTitle;
    const std::string subtitle = "问卷评价 - <a href=\"Topic-" + std::to_string(topic.Index) +
                                 ".htm\" target=_blank>" + topic.QuestionnaireTitle + "</a>";
    // The template's three placeholders are filled with the title, the linked subtitle and the
    // body.
    return TQuestionnaire::FillTemplate(m_engine.Template("Result.htm"),
                                        {{"#标题#", title}, {"#子标题#", subtitle}, {"#内容#", body}});
}

std::string TPostScorer::StoredResultPage(const TTopic& topic, const std::string& body) const {
    return ResultPage(topic, body + StoredMarker);
}

std::string TPostScorer::DefaultPage() const {
    return m_engine.DefaultResultPage();
}

}  // namespace web

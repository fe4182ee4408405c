/*
 * Fills the server-wide and per-topic summary sheets with one line of text per labelled row, each
 * built from COUNT and aggregate queries on the SQLite connection. The helpers in the unnamed
 * namespace each build one row's text for the topic sheet. The two builders run every query inside
 * one TTransaction and commit at the end. The topic sheet first reads the topic joined with its
 * questionnaire, and that questionnaire id and full-score text feed the structure, score and
 * answer rows; the count of papers left to mark is read only after the commit.
 */
#include "core/stats/GlobalStatistics.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "core/QuestionKinds.h"
#include "core/SqliteTransaction.h"
#include "core/marking/MarkStore.h"
#include "core/stats/StatsFormat.h"

namespace core {

namespace {

std::string Count(TSqliteConnection& connection, const std::string& sql, const SqlParams& params = {}) {
    return std::to_string(connection.GetTableInt(sql, params));
}

// First column of the first row as a number; 0 without a row or for NULL.
double QueryNumber(TSqliteConnection& connection, const std::string& sql, const SqlParams& params) {
    const auto table = connection.GetTable(sql, params);
    if (table->RowCount() == 0 || table->FieldIsNull(0)) {
        return 0;
    }
    return table->FieldAsDouble(0);
}

std::string StructureText(TSqliteConnection& connection, std::int64_t questionnaireId) {
    const SqlParams id{questionnaireId};
    // Questions with no part (MNo NULL or 0) form one more group, so two parts plus such loose
    // questions make three.
    std::int64_t parts =
        connection.GetTableInt("SELECT COUNT(*) FROM QuestionPart WHERE QuestionnaireID = ?", id);
    if (connection.GetTableInt(
            "SELECT COUNT(*) FROM Question WHERE QuestionnaireID = ? AND COALESCE(MNo, 0) = 0", id) > 0) {
        ++parts;
    }
    const std::string questions =
        Count(connection, "SELECT COUNT(*) FROM Question WHERE QuestionnaireID = ?", id);
    std::string text = " 整卷共【" + questions + "】题";
    // The part count shows only from two groups up, and each kind's count shows only when it is
    // above zero.
    if (parts >= 2) {
        text += "，分为【" + std::to_string(parts) + "】大题";
    }
    for (const TQuestionKind& kind : StoredKinds()) {
        const std::int64_t count = connection.GetTableInt(
            "SELECT COUNT(*) FROM Question WHERE QuestionnaireID = ? AND QuestionTypeID = ?",
            {questionnaireId, std::int64_t{QuestionTypeId(kind.type)}});
        if (count > 0) {
            text += "，" + std::string(kind.name) + "【" + std::to_string(count) + "】题";
        }
    }
    return text;
}

double TypeScoreSum(TSqliteConnection& connection, std::int64_t questionnaireId, QuestionType type) {
    // SQLite's TOTAL gives 0.0 rather than NULL when no question of the type exists, so the sum is
    // 0 then.
    return QueryNumber(connection,
                       "SELECT TOTAL(Score) FROM Question WHERE QuestionnaireID = ? AND QuestionTypeID = ?",
                       {questionnaireId, std::int64_t{QuestionTypeId(type)}});
}

std::string ScoreText(TSqliteConnection& connection, std::int64_t questionnaireId,
                      const std::string& scoreText) {
    std::string text = " 卷面总分【" + scoreText + "】";
    const auto kinds = StoredKinds();
    std::vector<double> shares;
    std::vector<std::size_t> leftOver;
    // rest starts at the stated full score, and each kind scored by its answer subtracts its score
    // sum from it.
    double rest = std::strtod(scoreText.c_str(), nullptr);
    for (const TQuestionKind& kind : kinds) {
        double share = 0;
        switch (kind.scoring) {
            case Scoring::None:
                break;
            case Scoring::Answer:
            case Scoring::AnswerWithPartial:
                share = TypeScoreSum(connection, questionnaireId, kind.type);
                rest -= share;
                break;
            case Scoring::PerOption:
                // No full score of its own: the share is what the stated total leaves, as the
                // administrator states the total by hand.
                leftOver.push_back(shares.size());
                break;
        }
        shares.push_back(share);
    }
    // Each per-option kind gets the whole remainder: full score 100 with single-choice 40 and
    // multiple-choice 30 leaves 30. shares stays aligned with kinds because each loop pass pushes
    // exactly one entry.
    for (const std::size_t i : leftOver) {
        shares[i] = rest;
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Shares of zero or below are left out, so a kind without questions adds nothing, and
        // neither does a remainder that the answer-scored sums use up.
        if (shares[i] > 0) {
            text += "，" + std::string(kinds[i].name) + "题【" + GeneralNumberText(shares[i]) + "】分";
        }
    }
    return text;
}

// Participations of men and of women. They are counted per user first, so each user's row is
// read once however often the user took part.
std::pair<std::int64_t, std::int64_t> ParticipationsBySex(TSqliteConnection& connection,
                                                          std::int64_t topicId) {
    const auto rows = connection.GetTable(
        "SELECT u.Sex, SUM(g.Times) FROM (SELECT UserID, COUNT(*) AS Times FROM JoinUser WHERE TopicID = ? "
        "GROUP BY UserID) g JOIN User u ON u.UserID = g.UserID WHERE u.Sex IN (?, ?) GROUP BY u.Sex",
        {topicId, "男", "女"});
    std::pair<std::int64_t, std::int64_t> counts{0, 0};
    for (rows->MoveFirst(); !rows->Eof(); rows->Next()) {
        (rows->FieldAsString(0) == "男" ? counts.first : counts.second) = rows->FieldAsInteger(1);
    }
    return counts;
}

std::string ParticipationText(TSqliteConnection& connection, std::int64_t topicId) {
    const SqlParams id{topicId};
    const std::int64_t all = connection.GetTableInt("SELECT COUNT(*) FROM JoinUser WHERE TopicID = ?", id);
    std::string text = " 答卷人数【" + std::to_string(all) + "】";
    // With no participation at all, the registered and anonymous details are skipped.
    if (all == 0) {
        return text;
    }
    const std::int64_t registered =
        connection.GetTableInt("SELECT COUNT(*) FROM JoinUser WHERE TopicID = ? AND UserID <> 0", id);
    if (registered > 0) {
        const auto [men, women] = ParticipationsBySex(connection, topicId);
        text += "，注册用户人数【" + std::to_string(registered) + "】男【" + std::to_string(men) + "】女【" +
                std::to_string(women) + "】";
    }
    const std::int64_t anonymous =
        connection.GetTableInt("SELECT COUNT(*) FROM JoinUser WHERE TopicID = ? AND UserID = 0", id);
    if (anonymous > 0) {
        text += "，匿名【" + std::to_string(anonymous) + "】人";
    }
    return text;
}

std::string AnswerSummaryText(TSqliteConnection& connection, std::int64_t topicId,
                              const std::string& scoreText) {
    const auto table = connection.GetTable(
        "SELECT AVG(e.Score), MAX(e.Score), MIN(e.Score), "
        "TOTAL(CASE WHEN e.Score = ? THEN 1 ELSE 0 END) "
        "FROM UserEvaluation e JOIN JoinUser j ON j.JoinUserID = e.JoinUserID WHERE j.TopicID = ?",
        {std::strtod(scoreText.c_str(), nullptr), topicId});
    // AVG, MAX and MIN are NULL when the topic has no evaluation, and then show as 0.
    auto value = [&](int column) { return table->FieldIsNull(column) ? 0.0 : table->FieldAsDouble(column); };
    return " 平均分【" + FormatHundredths(value(0)) + "】最高分【" + FormatHundredths(value(1)) +
           "】最低分【" + FormatHundredths(value(2)) + "】满分人数【" + FormatHundredths(value(3)) + "】";
}

}  // namespace

bool TopicExists(TSqliteConnection& connection, std::int64_t topicId) {
    return connection.GetTableInt("SELECT COUNT(*) FROM Topic WHERE TopicID = ?", {topicId}) > 0;
}

void BuildServerSheet(TSqliteConnection& connection, const ServerState& server, SummarySheet& sheet) {
    sheet.caption = "服务器统计";
    sheet.title = "服务器统计";
    sheet.SetLabels({"服务器状态", "网页模板", "首页模式", "问卷统计", "问题统计", "完成问卷", "注册用户数"});
    // All counts on the sheet are read within this one transaction, which is committed after the
    // last row.
    TTransaction transaction(connection);
    // An IPv6 address ("::", every address of both families) in brackets, as in a web address.
    const std::string host =
        server.address.find(':') != std::string::npos ? "[" + server.address + "]" : server.address;
    sheet.SetValue("服务器状态",
                   " 服务器【" + host + ":" + server.port + (server.running ? "】运行中" : "】已关闭"));
    sheet.SetValue("网页模板", " " + server.templateName);
    // The home page is always the topic list: the single-topic mode cannot be switched on.
    sheet.SetValue("首页模式", " 列表模式");
    sheet.SetValue("问卷统计", " 问卷原型数【" + Count(connection, "SELECT COUNT(*) FROM Questionnaire") +
                                   "】上线问卷数【" +
                                   Count(connection, "SELECT COUNT(*) FROM Topic WHERE Active = 1") +
                                   "】下线问卷数【" +
                                   Count(connection, "SELECT COUNT(*) FROM Topic WHERE Active = 0") + "】");
    std::string questions = " 题目数【" + Count(connection, "SELECT COUNT(*) FROM Question");
    for (const TQuestionKind& kind : StoredKinds()) {
        // Each pass closes the previous bracket before its kind's label, so the single closing
        // bracket added after the loop ends the last count.
        questions += "】" + std::string(kind.name) + "题数【" +
                     Count(connection, "SELECT COUNT(*) FROM Question WHERE QuestionTypeID = ?",
                           {std::int64_t{QuestionTypeId(kind.type)}});
    }
    sheet.SetValue("问题统计", questions + "】");
    sheet.SetValue("完成问卷",
                   " 答卷数【" + Count(connection, "SELECT COUNT(*) FROM JoinUser") + "】注册用户【" +
                       Count(connection, "SELECT COUNT(*) FROM JoinUser WHERE UserID <> 0") + "】匿名【" +
                       Count(connection, "SELECT COUNT(*) FROM JoinUser WHERE UserID = 0") + "】");
    sheet.SetValue("注册用户数", " " + Count(connection, "SELECT COUNT(*) FROM User"));
    transaction.Commit();
}

void BuildTopicSheet(TSqliteConnection& connection, std::int64_t topicId, SummarySheet& sheet) {
    sheet.caption = "问卷统计";
    sheet.title = "问卷统计";
    sheet.SetLabels({"上线问卷", "问卷状态", "问卷类型", "问卷结构", "问卷分值", "完成问卷"});
    TTransaction transaction(connection);
    // The LEFT JOIN keeps a topic whose questionnaire row is missing; its Score then comes back
    // NULL.
    const auto topic = connection.GetTable(
        "SELECT t.Title, t.CreateDate, t.Active, t.TopicTypeID, t.CanRepost, t.MarkByHand, "
        "t.QuestionnaireID, "
        "q.Score FROM Topic t LEFT JOIN Questionnaire q ON q.QuestionnaireID = t.QuestionnaireID WHERE "
        "t.TopicID = ?",
        {topicId});
    if (topic->RowCount() == 0) {
        // A missing topic throws after the labels are set but before any row value is filled.
        throw std::runtime_error("No topic with the number " + std::to_string(topicId));
    }
    const std::int64_t questionnaireId = topic->FieldAsInteger("QuestionnaireID");
    const std::string scoreText = StoredNumberText(topic->FieldAsString("Score"));
    sheet.SetValue("上线问卷", " " + topic->FieldAsString("Title"));
    sheet.SetValue("问卷状态",
                   std::string(topic->FieldAsInteger("Active") != 0 ? " 【上线】 " : " 【下线】 ") +
                       topic->FieldAsString("CreateDate"));
    const std::string topicKind =
        std::string(topic->FieldAsInteger("TopicTypeID") == 1 ? " 【允许匿名】" : " 【身份验证】") +
        (topic->FieldAsInteger("CanRepost") == 1 ? "【允许重做】" : "【不能重做】") +
        (topic->FieldAsInteger("MarkByHand") == 1 ? "【人工批卷】" : "【自动批卷】");
    sheet.SetValue("问卷类型", topicKind);
    sheet.SetValue("问卷结构", StructureText(connection, questionnaireId));
    // Empty score text or "0" means the questionnaire is not scored: the score row says so and no
    // answer-summary row is added.
    const bool scored = !scoreText.empty() && scoreText != "0";
    sheet.SetValue("问卷分值", scored ? ScoreText(connection, questionnaireId, scoreText) : " 不计分");
    sheet.SetValue("完成问卷", ParticipationText(connection, topicId));
    if (scored) {
        // This row is appended to rows directly, beyond the labels set above, so it appears only
        // for scored topics.
        sheet.rows.push_back({"答卷情况", AnswerSummaryText(connection, topicId, scoreText)});
    }
    // The mark-by-hand flag is kept so that the marking store can be asked after the commit,
    // outside the transaction.
    const bool markedByHand = topic->FieldAsInteger("MarkByHand") == 1;
    transaction.Commit();
    if (markedByHand) {
        if (const int left = marking::MarkStore(connection).LeftToMark(topicId); left > 0) {
            // The type row is replaced only when papers are waiting, and then the waiting count is
            // appended to the same text.
            sheet.SetValue("问卷类型", topicKind + " " + std::to_string(left) + " 份待批改");
        }
    }
}

}  // namespace core

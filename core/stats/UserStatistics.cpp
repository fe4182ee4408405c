/*
 * Builds the user summary sheets: one with the count of all users and their split by sex plus the
 * latest registration, and one with a user's profile, participations, submissions, full marks and
 * latest answer. Each builder sets captions and labels first, then fills values inside one
 * TTransaction committed at the end, so a throw leaves the labels and the values set so far. Every
 * value starts with a blank, which SummarySheet::ToSheet strips.
 */
#include "core/stats/UserStatistics.h"
#include "core/Gbk.h"

#include "core/DateText.h"
#include "core/SqliteTransaction.h"
#include "core/stats/StatsFormat.h"

namespace core {

namespace {

std::string RegisteredUsersText(TSqliteConnection& connection) {
    const std::int64_t all = connection.GetTableInt("SELECT COUNT(*) FROM User");
    // Shares are taken of the users whose Sex is one of these two texts only: 3 and 1 of 6 users
    // give 75 and 25 percent.
    const std::int64_t men = connection.GetTableInt("SELECT COUNT(*) FROM User WHERE Sex = ?", {"男"});
    const std::int64_t women = connection.GetTableInt("SELECT COUNT(*) FROM User WHERE Sex = ?", {"女"});
    std::string text = " 共【" + std::to_string(all) + "】人";
    // With neither sex stored only the total is shown, which also avoids dividing by zero.
    if (men + women > 0) {
        const double known = static_cast<double>(men + women);
        text += "，男【" + std::to_string(men) + "】人占【" + FormatHundredths(100.0 * men / known) +
                "%】，女【" + std::to_string(women) + "】人占【" + FormatHundredths(100.0 * women / known) +
                "%】";
    }
    return text;
}

// Submissions of the user whose score is the full score of the questionnaire they answered.
std::int64_t FullMarksCount(TSqliteConnection& connection, std::int64_t userId) {
    const auto table = connection.GetTable(
        "SELECT e.Score, q.Score AS Total FROM UserEvaluation e "
        "JOIN JoinUser j ON j.JoinUserID = e.JoinUserID JOIN Topic t ON t.TopicID = j.TopicID "
        "JOIN Questionnaire q ON q.QuestionnaireID = t.QuestionnaireID WHERE j.UserID = ?",
        {userId});
    std::int64_t count = 0;
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        // A null score or questionnaire total counts as 0, and a zero total never counts as full
        // marks, so a zero score on it is not one.
        const double score = table->FieldIsNull(0) ? 0 : table->FieldAsDouble(0);
        const double total = table->FieldIsNull(1) ? 0 : table->FieldAsDouble(1);
        if (total != 0 && score == total) {
            ++count;
        }
    }
    return count;
}

}  // namespace

int AgeInYears(const std::string& birthday, std::time_t now) {
    std::tm born = ParseDateTime(birthday);
    // Lets mktime decide daylight saving for the local birthday, so the instant is not an hour
    // off.
    born.tm_isdst = -1;
    const double days = std::difftime(now, std::mktime(&born)) / 86400.0;
    // Truncated, so one year of 365 days gives 365 / 365.25 and an age of 0.
    return static_cast<int>(days / 365.25);
}

bool UserExists(TSqliteConnection& connection, std::int64_t userId) {
    return connection.GetTableInt("SELECT COUNT(*) FROM User WHERE UserID = ?", {userId}) > 0;
}

void BuildAllUsersSheet(TSqliteConnection& connection, SummarySheet& sheet) {
    sheet.caption = "用户统计";
    sheet.title = "用户统计";
    sheet.SetLabels({"注册用户", "最近注册"});
    TTransaction transaction(connection);
    sheet.SetValue("注册用户", RegisteredUsersText(connection));
    // The latest registration is the user with the highest UserID; with no users the value stays
    // empty.
    const auto latest = connection.GetTable("SELECT IP, CreateDate FROM User ORDER BY UserID DESC LIMIT 1");
    if (latest->RowCount() > 0) {
        sheet.SetValue("最近注册", " 【" + latest->FieldAsString(0) + "】 " + latest->FieldAsString(1));
    }
    transaction.Commit();
}

void BuildUserSheet(TSqliteConnection& connection, std::int64_t userId, std::time_t now,
                    SummarySheet& sheet) {
    sheet.caption = "用户资料";
    sheet.title = "用户资料";
    // Rows are cleared before the user is looked up and labels set only once it is found, so an
    // unknown user gives no rows.
    sheet.rows.clear();
    TTransaction transaction(connection);
    const std::int64_t fullMarks = FullMarksCount(connection, userId);
    const auto user = connection.GetTable(
        "SELECT Username, Name, Sex, Birthday, ID, Unit, Address, Phone, EMail, QQ, IP, CreateDate "
        "FROM User WHERE UserID = ?",
        {userId});
    if (user->RowCount() == 0) {
        transaction.Commit();
        return;
    }
    sheet.SetLabels(
        {"用户", "编号", "单位", "地址", "电话", "电子邮件", "QQ", "注册日期", "答卷情况", "最近答卷"});
    // Each call reads the named column again and turns its stored text into plain text.
    auto field = [&](const char* name) { return StoredTextToPlain(user->FieldAsString(name)); };
    std::string first = field("Name").empty()
                            ? " 用户名【" + field("Username") + "】"
                            : " 用户名【" + field("Username") + "】姓名【" + field("Name") + "】";
    first += "性别【" + field("Sex") + "】";
    // Age only with a stored birthday; one that is not a date throws here, before the first row
    // gets its value.
    if (!field("Birthday").empty()) {
        first += "年龄【" + std::to_string(AgeInYears(field("Birthday"), now)) + "】";
    }
    sheet.SetValue("用户", first);
    sheet.SetValue("编号", " " + field("ID"));
    sheet.SetValue("单位", " " + field("Unit"));
    sheet.SetValue("地址", " " + field("Address"));
    sheet.SetValue("电话", " " + field("Phone"));
    sheet.SetValue("电子邮件", " " + field("EMail"));
    sheet.SetValue("QQ", " " + field("QQ"));
    sheet.SetValue("注册日期", " 【" + field("IP") + "】 " + field("CreateDate"));
    const SqlParams id{userId};
    // Participations count JoinUser rows; completions count UserEvaluation rows joined to them.
    std::string answers =
        " 参加问卷【" +
        std::to_string(connection.GetTableInt("SELECT COUNT(*) FROM JoinUser WHERE UserID = ?", id)) +
        "】完成问卷【" +
        std::to_string(connection.GetTableInt("SELECT COUNT(*) FROM UserEvaluation e JOIN JoinUser j ON "
                                              "j.JoinUserID = e.JoinUserID WHERE j.UserID = ?",
                                              id)) +
        "】";
    if (fullMarks > 0) {
        answers += "满分次数【" + std::to_string(fullMarks) + "】";
    }
    sheet.SetValue("答卷情况", answers);
    // The latest answer is the first submission of the user's highest participation.
    sheet.SetValue("最近答卷",
                   " " + connection.GetTableString(
                             "SELECT '【' || IP || '】 ' || CreateDate FROM UserEvaluation WHERE "
                             "JoinUserID = (SELECT MAX(JoinUserID) FROM JoinUser WHERE UserID = ?) "
                             "ORDER BY UserEvaluationID LIMIT 1",
                             id));
    transaction.Commit();
}

}  // namespace core

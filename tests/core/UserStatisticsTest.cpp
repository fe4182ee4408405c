// Tests of the all-users and the user summary sheets.

#include <gtest/gtest.h>

#include <ctime>

#include "core/DateText.h"
#include "core/SqliteTable.h"
#include "core/stats/StatsLists.h"
#include "core/stats/StatsReports.h"
#include "core/stats/UserStatistics.h"
#include "tests/support/StatsFixture.h"

namespace {

using testsupport::StatsSubmission;

// Goes back whole days of 86400 seconds and formats the moment in local time as a stored date
// text.
std::string DateDaysBefore(std::time_t now, int days) {
    const std::time_t then = now - static_cast<std::time_t>(days) * 86400;
    std::tm local{};
    localtime_r(&then, &local);
    return core::FormatDateTime(local);
}

// 10957 days divided by 365.25 give 29.998, so age 29; 10958 days give 30.001, so 30. Text that is
// no date throws invalid_argument.
TEST(UserStatistics, AgeCountsDaysByAQuarterDayYear) {
    const std::time_t now = std::time(nullptr);
    EXPECT_EQ(core::AgeInYears(DateDaysBefore(now, 10957), now), 29);
    EXPECT_EQ(core::AgeInYears(DateDaysBefore(now, 10958), now), 30);
    EXPECT_THROW(core::AgeInYears("1990-02-30x", now), std::invalid_argument);
}

// Stored with references for what GBK lacks and "&" escaped; every window and report shows the text.
TEST(UserStatistics, TypedNamesShowAsTypedInTheUserSheetTheUserListAndTheReports) {
    testsupport::StatsFixture fixture;
    // The name and the real name are stored as numeric character references. The user sheet,
    // columns 1 and 4 of the user list, and cells (1, 1) and (1, 2) of the respondents report all
    // show them decoded.
    const std::int64_t userId = fixture.AddUser("李&#128512;", "女", "", "A&#38;B&#44608;");
    const std::int64_t topicId = fixture.AddTopic(fixture.AddQuestionnaire(10));
    fixture.AddSubmission(topicId, userId);

    core::SummarySheet sheet;
    core::BuildUserSheet(fixture.Connection(), userId, std::time(nullptr), sheet);
    EXPECT_EQ(sheet.rows[0].value.find(" 用户名【李😀】姓名【A&B김】"), 0u) << sheet.rows[0].value;
    const auto users = fixture.Connection().GetTable(core::StatsUserQuery().sql);
    const core::TListRow row = core::StatsUserRow(*users);
    EXPECT_EQ(row.columns[1], "李😀");
    EXPECT_EQ(row.columns[4], "A&B김");
    const core::Report report = core::RespondentsReport(fixture.Connection(), topicId);
    ASSERT_GE(report.sheet.RowCount(), 2u);
    EXPECT_EQ(report.sheet.Cell(1, 1), "李😀");
    EXPECT_EQ(report.sheet.Cell(1, 2), "A&B김");
}

TEST(UserStatistics, AllUsersSheetSharesOfMenAndWomen) {
    testsupport::StatsFixture fixture;
    core::SummarySheet sheet;
    // With no users the count row reads 0 and the latest-registration row is empty.
    core::BuildAllUsersSheet(fixture.Connection(), sheet);
    EXPECT_EQ(sheet.caption, "用户统计");
    ASSERT_EQ(sheet.rows.size(), 2u);
    EXPECT_EQ(sheet.rows[0].value, " 共【0】人");
    EXPECT_EQ(sheet.rows[1].value, "");

    // A user without a sex is counted, but with no men or women the shares are left out.
    fixture.AddUser("nobody");
    core::BuildAllUsersSheet(fixture.Connection(), sheet);
    EXPECT_EQ(sheet.rows[0].value, " 共【1】人");
    for (const char* name : {"m1", "m2", "m3"}) {
        fixture.AddUser(name, "男");
    }
    fixture.AddUser("w1", "女");
    core::BuildAllUsersSheet(fixture.Connection(), sheet);
    EXPECT_EQ(sheet.rows[0].label, "注册用户");
    // Shares are of the users with a sex: 3 of those 4 is 75%, though all 5 users are counted.
    EXPECT_EQ(sheet.rows[0].value, " 共【5】人，男【3】人占【75%】，女【1】人占【25%】");
    EXPECT_EQ(sheet.rows[1].label, "最近注册");
    EXPECT_EQ(sheet.rows[1].value, " 【192.168.1.9】 2023-05-06 07:08:09");
}

TEST(UserStatistics, UserSheetRows) {
    testsupport::StatsFixture fixture;
    const std::time_t now = std::time(nullptr);
    const auto full = fixture.AddQuestionnaire(100);
    const auto unscored = fixture.AddQuestionnaire(0);
    const auto topic = fixture.AddTopic(full);
    const auto survey = fixture.AddTopic(unscored);
    // Born 10957 days ago, so age 29, as worked out in the age test.
    const auto user = fixture.AddUser("zhang", "男", DateDaysBefore(now, 10957), "张三");
    StatsSubmission submission;
    submission.score = 100;
    fixture.AddSubmission(topic, user, submission);
    submission.score = 95;
    fixture.AddSubmission(topic, user, submission);
    submission.score = 0;
    fixture.AddSubmission(survey, user, submission);
    submission.ip = "10.9.9.9";
    submission.createDate = "2024-06-01 12:00:00";
    fixture.AddSubmission(survey, user, submission);
    fixture.AddSubmission(topic, user, std::nullopt);  // joined, never stored

    core::SummarySheet sheet;
    core::BuildUserSheet(fixture.Connection(), user, now, sheet);
    EXPECT_EQ(sheet.caption, "用户资料");
    ASSERT_EQ(sheet.rows.size(), 10u);
    EXPECT_EQ(sheet.rows[0].value, " 用户名【zhang】姓名【张三】性别【男】年龄【29】");
    EXPECT_EQ(sheet.rows[1].value, " ");
    EXPECT_EQ(sheet.rows[7].value, " 【192.168.1.9】 2023-05-06 07:08:09");
    EXPECT_EQ(sheet.rows[8].label, "答卷情况");
    // Five participations, the one without an answer included; four stored answers. One full
    // score: the 100 on the questionnaire worth 100, while the 95 and the 0 on the questionnaire
    // worth 0 do not count.
    EXPECT_EQ(sheet.rows[8].value, " 参加问卷【5】完成问卷【4】满分次数【1】");
    EXPECT_EQ(sheet.rows[9].label, "最近答卷");
    EXPECT_EQ(sheet.rows[9].value, " ");  // the latest participation has no stored answer

    const auto plain = fixture.AddUser("li");
    core::BuildUserSheet(fixture.Connection(), plain, now, sheet);
    // A user without real name or birth date shows neither name nor age; sex keeps its empty
    // brackets.
    EXPECT_EQ(sheet.rows[0].value, " 用户名【li】性别【】");
    // With no full scores, that count is left out.
    EXPECT_EQ(sheet.rows[8].value, " 参加问卷【0】完成问卷【0】");

    core::BuildUserSheet(fixture.Connection(), 999, now, sheet);
    // An unknown id leaves the sheet with no rows.
    EXPECT_TRUE(sheet.rows.empty());
}

TEST(UserStatistics, LatestAnswerOfTheLatestParticipation) {
    testsupport::StatsFixture fixture;
    const auto topic = fixture.AddTopic(fixture.AddQuestionnaire(0));
    const auto user = fixture.AddUser("u");
    StatsSubmission submission;
    fixture.AddSubmission(topic, user, submission);
    submission.ip = "10.9.9.9";
    submission.createDate = "2024-06-01 12:00:00";
    fixture.AddSubmission(topic, user, submission);
    core::SummarySheet sheet;
    core::BuildUserSheet(fixture.Connection(), user, std::time(nullptr), sheet);
    // Of two answers to one topic, the later one is shown with its IP and time.
    EXPECT_EQ(sheet.rows[9].value, " 【10.9.9.9】 2024-06-01 12:00:00");
}

TEST(UserStatistics, BadBirthdayStopsTheSheetAtTheFirstRow) {
    testsupport::StatsFixture fixture;
    const auto user = fixture.AddUser("u", "女", "not a date");
    core::SummarySheet sheet;
    // The bad birth date throws while the first row is filled.
    EXPECT_THROW(core::BuildUserSheet(fixture.Connection(), user, std::time(nullptr), sheet),
                 std::invalid_argument);
    // The ten rows already exist and stay empty, and no transaction is left open.
    ASSERT_EQ(sheet.rows.size(), 10u);
    EXPECT_EQ(sheet.rows[0].value, "");
    EXPECT_EQ(sheet.rows[9].value, "");
    EXPECT_FALSE(fixture.Connection().InTransaction());
}

}  // namespace

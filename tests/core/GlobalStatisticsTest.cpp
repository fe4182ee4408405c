// Tests of the server and topic summary sheets.

#include <gtest/gtest.h>

#include "core/stats/GlobalStatistics.h"
#include "tests/support/StatsFixture.h"

namespace {

using testsupport::MakeQuestion;
using testsupport::StatsSubmission;

// Fixture holding a fresh statistics database for each test, plus two helpers for reading a sheet
// and building scored submissions.
class GlobalStatisticsTest : public ::testing::Test {
protected:
    // Returns the value of the first row whose label matches. A missing label records a non-fatal
    // failure and yields an empty string, so the test goes on and the surrounding EXPECT_EQ fails
    // as well.
    std::string Value(const core::SummarySheet& sheet, const std::string& label) {
        for (const core::SummaryRow& row : sheet.rows) {
            if (row.label == label) {
                return row.value;
            }
        }
        ADD_FAILURE() << "no row " << label;
        return {};
    }

    // Builds a submission whose only non-default field is the score. Topics of scored
    // questionnaires need this for their average, highest and lowest figures.
    StatsSubmission Scored(double score) {
        StatsSubmission submission;
        submission.score = score;
        return submission;
    }

    testsupport::StatsFixture m_fixture;
};

// Two questionnaires and three questions of types 1, 2 and 2. There is one topic with status 1 and
// one with status 0, and three submissions to the first topic: one by a registered user and two
// with user 0. The expected row shows 3 answers, 1 registered and 2 anonymous, so user 0 counts as
// anonymous. The topic counts follow each topic's status argument.
TEST_F(GlobalStatisticsTest, ServerSheetCountsEverything) {
    const auto questionnaire = m_fixture.AddQuestionnaire(100);
    m_fixture.AddQuestionnaire(0);
    m_fixture.AddQuestion(questionnaire, MakeQuestion(1));
    m_fixture.AddQuestion(questionnaire, MakeQuestion(2));
    m_fixture.AddQuestion(questionnaire, MakeQuestion(2));
    const auto active = m_fixture.AddTopic(questionnaire, "上线", 1);
    m_fixture.AddTopic(questionnaire, "下线", 0);
    const auto user = m_fixture.AddUser("u1");
    m_fixture.AddSubmission(active, user);
    m_fixture.AddSubmission(active, 0);
    m_fixture.AddSubmission(active, 0);

    core::SummarySheet sheet;
    // The last settings field is false here and the status row reads closed. The second build into
    // the same sheet passes true, and only its first row is checked again.
    core::BuildServerSheet(m_fixture.Connection(), {"127.0.0.1", "8080", "Default", false}, sheet);
    EXPECT_EQ(sheet.caption, "服务器统计");
    // The status row is checked by position because it must come first; the other rows are looked
    // up by label through Value.
    ASSERT_EQ(sheet.rows.size(), 7u);
    EXPECT_EQ(sheet.rows[0].label, "服务器状态");
    EXPECT_EQ(sheet.rows[0].value, " 服务器【127.0.0.1:8080】已关闭");
    EXPECT_EQ(Value(sheet, "网页模板"), " Default");
    EXPECT_EQ(Value(sheet, "首页模式"), " 列表模式");
    EXPECT_EQ(Value(sheet, "问卷统计"), " 问卷原型数【2】上线问卷数【1】下线问卷数【1】");
    EXPECT_EQ(Value(sheet, "问题统计"), " 题目数【3】单选题数【1】多选题数【2】特殊单选题数【0】");
    EXPECT_EQ(Value(sheet, "完成问卷"), " 答卷数【3】注册用户【1】匿名【2】");
    EXPECT_EQ(Value(sheet, "注册用户数"), " 1");

    core::BuildServerSheet(m_fixture.Connection(), {"0.0.0.0", "80", "Default", true}, sheet);
    EXPECT_EQ(sheet.rows[0].value, " 服务器【0.0.0.0:80】运行中");
}

// Three parts hold one question each, worth 35, 25 and 30. Two type-3 questions outside any part
// are worth 4 and 6. The totals are 60 single, 30 multiple, 10 special and 100 overall. The scores
// 80, 90.5 and 100 give an average of 270.5 / 3 = 90.166…, printed as 90.17. One submission equals
// the full score of 100.
TEST_F(GlobalStatisticsTest, TopicSheetOfAScoredQuestionnaire) {
    const auto questionnaire = m_fixture.AddQuestionnaire(100);
    const std::int64_t parts[] = {m_fixture.AddPart(questionnaire, "一"),
                                  m_fixture.AddPart(questionnaire, "二"),
                                  m_fixture.AddPart(questionnaire, "三")};
    m_fixture.AddQuestion(questionnaire, MakeQuestion(1, parts[0], 35));
    m_fixture.AddQuestion(questionnaire, MakeQuestion(1, parts[1], 25));
    m_fixture.AddQuestion(questionnaire, MakeQuestion(2, parts[2], 30));
    m_fixture.AddQuestion(questionnaire, MakeQuestion(3, 0, 4, "1`4"));
    m_fixture.AddQuestion(questionnaire, MakeQuestion(3, 0, 6, "2`6"));
    const auto topic = m_fixture.AddTopic(questionnaire, "期末测验", 1, 2);
    // The sex strings of the two users feed the man and woman counts. The third submission, by
    // user 0, is the anonymous one.
    const auto man = m_fixture.AddUser("m", "男");
    const auto woman = m_fixture.AddUser("w", "女");
    m_fixture.AddSubmission(topic, man, Scored(80));
    m_fixture.AddSubmission(topic, woman, Scored(90.5));
    m_fixture.AddSubmission(topic, 0, Scored(100));

    core::SummarySheet sheet;
    core::BuildTopicSheet(m_fixture.Connection(), topic, sheet);
    EXPECT_EQ(sheet.caption, "问卷统计");
    // A scored topic gets seven rows, the last being the answer summary; the unscored topic below
    // gets six.
    ASSERT_EQ(sheet.rows.size(), 7u);
    EXPECT_EQ(Value(sheet, "上线问卷"), " 期末测验");
    EXPECT_EQ(Value(sheet, "问卷状态"), " 【上线】 2024-02-01 09:00:00");
    EXPECT_EQ(Value(sheet, "问卷类型"), " 【身份验证】【不能重做】【自动批卷】");
    EXPECT_EQ(Value(sheet, "问卷结构"),
              " 整卷共【5】题，分为【4】大题，单选【2】题，多选【1】题，特殊单选【2】题");
    EXPECT_EQ(Value(sheet, "问卷分值"),
              " 卷面总分【100】，单选题【60】分，多选题【30】分，特殊单选题【10】分");
    EXPECT_EQ(Value(sheet, "完成问卷"), " 答卷人数【3】，注册用户人数【2】男【1】女【1】，匿名【1】人");
    EXPECT_EQ(sheet.rows[6].label, "答卷情况");
    EXPECT_EQ(sheet.rows[6].value, " 平均分【90.17】最高分【100】最低分【80】满分人数【1】");
}

// The man submits three times. The completion row counts submissions, not distinct users: 5
// registered, 3 men. The user without a stated sex adds to the registered count but to neither
// sex. The woman's answer to the other topic is not counted, and with no anonymous answers the
// anonymous part is left out.
TEST_F(GlobalStatisticsTest, TopicSheetCountsEveryParticipationOfAUserBySex) {
    const auto questionnaire = m_fixture.AddQuestionnaire(100);
    m_fixture.AddQuestion(questionnaire, MakeQuestion(1, 0, 100));
    const auto topic = m_fixture.AddTopic(questionnaire);
    const auto other = m_fixture.AddTopic(questionnaire);
    const auto man = m_fixture.AddUser("m", "男");
    const auto woman = m_fixture.AddUser("w", "女");
    const auto unstated = m_fixture.AddUser("u");
    for (const auto user : {man, man, man, woman, unstated}) {
        m_fixture.AddSubmission(topic, user, Scored(50));
    }
    m_fixture.AddSubmission(other, woman, Scored(50));

    core::SummarySheet sheet;
    core::BuildTopicSheet(m_fixture.Connection(), topic, sheet);
    EXPECT_EQ(Value(sheet, "完成问卷"), " 答卷人数【5】，注册用户人数【5】男【3】女【1】");
}

// A questionnaire worth 0 is unscored. Its score row reads 不计分 and the answer summary row is left
// out, giving six rows.
TEST_F(GlobalStatisticsTest, TopicSheetOfAnUnscoredQuestionnaire) {
    const auto questionnaire = m_fixture.AddQuestionnaire(0);
    const auto part = m_fixture.AddPart(questionnaire, "一");
    m_fixture.AddQuestion(questionnaire, MakeQuestion(1, part));
    m_fixture.AddQuestion(questionnaire, MakeQuestion(1, part));
    const auto topic = m_fixture.AddTopic(questionnaire, "调查", 0, 1);
    m_fixture.AddSubmission(topic, 0);
    m_fixture.AddSubmission(topic, 0);

    core::SummarySheet sheet;
    core::BuildTopicSheet(m_fixture.Connection(), topic, sheet);
    ASSERT_EQ(sheet.rows.size(), 6u);
    EXPECT_EQ(Value(sheet, "问卷状态"), " 【下线】 2024-02-01 09:00:00");
    EXPECT_EQ(Value(sheet, "问卷类型"), " 【允许匿名】【不能重做】【自动批卷】");
    EXPECT_EQ(Value(sheet, "问卷结构"), " 整卷共【2】题，单选【2】题");
    EXPECT_EQ(Value(sheet, "问卷分值"), " 不计分");
    EXPECT_EQ(Value(sheet, "完成问卷"), " 答卷人数【2】，匿名【2】人");
}

// No questions and no submissions, yet the questionnaire is worth 10. Every figure in the summary
// row prints as 0 rather than the row being dropped.
TEST_F(GlobalStatisticsTest, ScoredTopicWithoutSubmissionsReadsZeros) {
    const auto topic = m_fixture.AddTopic(m_fixture.AddQuestionnaire(10));
    core::SummarySheet sheet;
    core::BuildTopicSheet(m_fixture.Connection(), topic, sheet);
    EXPECT_EQ(Value(sheet, "完成问卷"), " 答卷人数【0】");
    EXPECT_EQ(Value(sheet, "答卷情况"), " 平均分【0】最高分【0】最低分【0】满分人数【0】");
}

// Id 42 names no topic, as TopicExists confirms. The builder throws std::runtime_error, but the
// sheet already holds its six labels with empty values, so the labels are laid down before the
// topic is read.
TEST_F(GlobalStatisticsTest, MissingTopicThrowsAndLeavesTheLabels) {
    core::SummarySheet sheet;
    EXPECT_THROW(core::BuildTopicSheet(m_fixture.Connection(), 42, sheet), std::runtime_error);
    ASSERT_EQ(sheet.rows.size(), 6u);
    EXPECT_EQ(sheet.rows[0].label, "上线问卷");
    EXPECT_EQ(sheet.rows[0].value, "");
    EXPECT_FALSE(core::TopicExists(m_fixture.Connection(), 42));
    // The failed build's transaction was rolled back and its lock released.
    EXPECT_FALSE(m_fixture.Connection().InTransaction());
}

}  // namespace

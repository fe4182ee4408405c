// Tests of the question statistics: counting classes, charts, question view and caption, and counts
// that follow every change of the stored answers.

#include <gtest/gtest.h>

#include "core/SqliteConnection.h"
#include "core/stats/QuestionStatistics.h"
#include "tests/support/StatsFixture.h"
#include "tests/support/TestDatabase.h"

namespace {

using testsupport::MakeQuestion;
using testsupport::StatsQuestion;
using testsupport::StatsSubmission;

// Plain label and value copy of a chart point, so that expected bars and slices can be written as
// brace lists and compared while the point's color is left out.
struct Point {
    std::string label;
    double value;
};

// Keeps the order of the chart points, so a comparison also checks the order of bars and slices.
std::vector<Point> Points(const std::vector<core::ChartPoint>& points) {
    std::vector<Point> out;
    for (const auto& point : points) {
        out.push_back({point.label, point.value});
    }
    return out;
}

// Values are compared exactly; the counts under test are whole numbers, so no tolerance is needed.
bool operator==(const Point& a, const Point& b) {
    return a.label == b.label && a.value == b.value;
}

// Lets gtest print a mismatching point as label=value.
std::ostream& operator<<(std::ostream& out, const Point& point) {
    return out << point.label << "=" << point.value;
}

// Each test gets a fresh fixture, so stored questions, topics and submissions never carry over
// from one test to the next.
class QuestionStatisticsTest : public ::testing::Test {
protected:
    // A topic over a questionnaire with a first question (type 1) and `question` second; the
    // answers are stored as "A`" + item.
    core::QuestionStatistics Count(StatsQuestion question, const std::vector<std::string>& items,
                                   double questionnaireScore = 100) {
        const auto questionnaire = m_fixture.AddQuestionnaire(questionnaireScore);
        // The first question (single choice, score 5) takes the first item of each stored answer,
        // so the question under test always reads the second item.
        StatsQuestion first = MakeQuestion(1, 0, 5);
        first.sno = 1;
        m_fixture.AddQuestion(questionnaire, first);
        question.sno = 2;
        const auto id = m_fixture.AddQuestion(questionnaire, question);
        const auto topic = m_fixture.AddTopic(questionnaire);
        for (const std::string& item : items) {
            StatsSubmission submission;
            // An item "B" is stored as "A`B": the first question's item, then the tested one's. An
            // empty item leaves "A`", whose second item is empty.
            submission.answer = "A`" + item;
            m_fixture.AddSubmission(topic, 0, submission);
        }
        // The web prefix is passed so the question view can resolve attachment paths.
        return core::LoadQuestionStatistics(m_fixture.Connection(), topic, id, "/prog/Web/");
    }

    testsupport::StatsFixture m_fixture;
};

TEST_F(QuestionStatisticsTest, SingleChoiceClassesByTheExactLetter) {
    StatsQuestion question = MakeQuestion(1, 0, 10);
    question.answer = "B";
    // Only "B" is correct: "b" is wrong for the score, yet the bars count it under B (B=2). "C" is
    // wrong and the empty item is not chosen, so chosen is 3.
    const auto result = Count(question, {"B", "b", "C", ""});
    EXPECT_EQ(result.counts.correct, 1);
    EXPECT_EQ(result.counts.wrong, 2);
    EXPECT_EQ(result.counts.notChosen, 1);
    EXPECT_EQ(result.counts.chosen, 3);
    EXPECT_EQ(Points(result.bars), (std::vector<Point>{{"A", 0}, {"B", 2}, {"C", 1}}));
    EXPECT_EQ(Points(result.slices), (std::vector<Point>{{"正确", 1}, {"错误", 2}, {"未选", 1}}));
    EXPECT_EQ(result.slices[0].color, core::SliceGreen);
    EXPECT_EQ(result.slices[2].color, core::SliceWhite);
    EXPECT_EQ(result.caption, "答题统计 - [单选] (10)");
    EXPECT_EQ(result.viewHtml,
              "<b>2、题目<br></b><input type=\"radio\">A.甲<br><input type=\"radio\" checked>B.乙<br>"
              "<input type=\"radio\">C.丙<br>");
}

TEST_F(QuestionStatisticsTest, MultipleChoiceShowsAllFourClasses) {
    StatsQuestion question = MakeQuestion(2, 0, 4, "2");
    question.answer = "A`C";
    // "A" is a missed choice and "A,A" names A twice but still only A, so it is also missed. The
    // bars count A once per answer, giving 4 rather than 5.
    const auto result = Count(question, {"A,C", "A", "A,B", "", "A,A"});
    EXPECT_EQ(Points(result.slices),
              (std::vector<Point>{{"正确", 1}, {"漏选", 2}, {"错误", 1}, {"未选", 1}}));
    EXPECT_EQ(result.slices[1].color, core::SliceYellow);
    EXPECT_EQ(result.slices[2].color, core::SliceRed);
    EXPECT_EQ(Points(result.bars), (std::vector<Point>{{"A", 4}, {"B", 1}, {"C", 1}}));
    // The caption joins score 4 and sub-score "2" with a comma.
    EXPECT_EQ(result.caption, "答题统计 - [多选] (4,2)");
    EXPECT_NE(
        result.viewHtml.find("<input type=\"checkbox\" checked>A.甲<br><input type=\"checkbox\">B.乙<br>"
                             "<input type=\"checkbox\" checked>C.丙"),
        std::string::npos);
}

TEST_F(QuestionStatisticsTest, UnscoredAndSpecialQuestionsShowOnlyChosen) {
    StatsQuestion unscored = MakeQuestion(1, 0, 0);
    unscored.answer = "A";
    // With score 0 no answer is judged, so there is no correct or wrong slice: A and B are chosen
    // and the empty item is not.
    EXPECT_EQ(Points(Count(unscored, {"A", "B", ""}).slices), (std::vector<Point>{{"已选", 2}, {"未选", 1}}));

    // D lies past the three choices, so it counts as not chosen. A special single choice question
    // shows its sub-scores in the caption and no inputs in its view.
    const auto special = Count(MakeQuestion(3, 0, 3, "1`2`3"), {"C", "C", "D"});
    EXPECT_EQ(Points(special.slices), (std::vector<Point>{{"已选", 2}, {"未选", 1}}));
    EXPECT_EQ(special.caption, "答题统计 - [特殊单选] (1,2,3)");
    EXPECT_EQ(special.viewHtml.find("<input"), std::string::npos);
}

TEST_F(QuestionStatisticsTest, TwentySevenChoicesAndItemsThatAreNoLetter) {
    std::string content;
    // Builds 27 choice texts c1 to c27 joined by backticks.
    for (int k = 0; k < 27; ++k) {
        content += (k > 0 ? "`" : "") + std::string("c") + std::to_string(k + 1);
    }
    StatsQuestion question = MakeQuestion(3, 0, 1, "1");
    question.content = content;
    // Z and z both count under the 26th bar. AA, 1, the empty item and ? name no choice and fall
    // into not chosen, which gives 4.
    const auto result = Count(question, {"Z", "z", "AA", "1", "", "?"});
    ASSERT_EQ(result.bars.size(), 27u);
    EXPECT_EQ(result.bars[25].label, "Z");
    EXPECT_EQ(result.bars[25].value, 2);
    // The 27th choice has no letter, so its bar label and its view prefix are empty.
    EXPECT_EQ(result.bars[26].label, "");
    EXPECT_EQ(result.counts.notChosen, 4);
    EXPECT_NE(result.viewHtml.find("Z.c26<br>.c27<br>"), std::string::npos);
}

TEST_F(QuestionStatisticsTest, AnswersStoredBeforeTheQuestionExistedAreNotCounted) {
    const auto questionnaire = m_fixture.AddQuestionnaire(100);
    m_fixture.AddQuestion(questionnaire, MakeQuestion(1, 0, 5));
    StatsQuestion added = MakeQuestion(1, 0, 5);
    added.sno = 2;
    const auto id = m_fixture.AddQuestion(questionnaire, added);
    const auto topic = m_fixture.AddTopic(questionnaire);
    // No sno is set on the first question here. "A" and "" hold no second item, so only "B`C"
    // reaches the second question; its C is counted at index 2, and the other two answers are
    // counted neither as chosen nor as not chosen.
    for (const char* answer : {"A", "", "B`C"}) {
        StatsSubmission submission;
        submission.answer = answer;
        m_fixture.AddSubmission(topic, 0, submission);
    }
    const auto result = core::LoadQuestionStatistics(m_fixture.Connection(), topic, id, "");
    EXPECT_EQ(result.counts.chosen + result.counts.notChosen, 1);
    EXPECT_EQ(result.counts.perChoice[2], 1);
}

TEST_F(QuestionStatisticsTest, EachQuestionCountsItsOwnItemWhateverItsNumber) {
    // Questions without a part come first in a stored answer, even with higher numbers.
    const auto questionnaire = m_fixture.AddQuestionnaire(100);
    const auto part = m_fixture.AddPart(questionnaire, "第一部分");
    StatsQuestion inPart = MakeQuestion(1, part, 10);
    inPart.sno = 1;
    inPart.answer = "A";
    const auto partQuestion = m_fixture.AddQuestion(questionnaire, inPart);
    StatsQuestion partless = MakeQuestion(1, 0, 10);
    partless.sno = 9;
    partless.title = "<img src=\"./Attachment/q.gif\">看图";
    const auto partlessQuestion = m_fixture.AddQuestion(questionnaire, partless);
    const auto topic = m_fixture.AddTopic(questionnaire);
    StatsSubmission submission;
    // The partless question (sno 9) takes "C" and the question in the part takes "A", despite the
    // numbers.
    submission.answer = "C`A";
    m_fixture.AddSubmission(topic, 0, submission);

    const auto first = core::LoadQuestionStatistics(m_fixture.Connection(), topic, partQuestion, "/p/Web/");
    EXPECT_EQ(first.counts.perChoice, (std::vector<std::int64_t>{1, 0, 0}));
    // The part name goes between the title and the type in the caption.
    EXPECT_EQ(first.caption, "答题统计 - 第一部分 - [单选] (10)");
    const auto second =
        core::LoadQuestionStatistics(m_fixture.Connection(), topic, partlessQuestion, "/p/Web/");
    EXPECT_EQ(second.counts.perChoice, (std::vector<std::int64_t>{0, 0, 1}));
    // A relative image source in the title gets the web prefix put in front of it.
    EXPECT_NE(second.viewHtml.find("<img src=\"/p/Web/./Attachment/q.gif\">"), std::string::npos);

    const auto all = core::CountTopicQuestions(m_fixture.Connection(), topic);
    ASSERT_EQ(all.counts.size(), 2u);
    // The topic-wide count lists questions in stored-answer order, so the partless question is
    // first.
    EXPECT_EQ(all.questions[0].id, partlessQuestion);
    EXPECT_EQ(all.counts[0].perChoice, second.counts.perChoice);
    EXPECT_EQ(all.counts[1].perChoice, first.counts.perChoice);
}

// A single choice question (A correct, of A B C) in a topic; stored answers are its one item.
class StoredAnswerChangesTest : public ::testing::Test {
protected:
    // Posts nothing. Each test adds its own submissions to m_topic or to a second topic over the
    // same questionnaire.
    StoredAnswerChangesTest() {
        const auto questionnaire = m_fixture.AddQuestionnaire(100);
        StatsQuestion question = MakeQuestion(1, 0, 10);
        question.answer = "A";
        m_question = m_fixture.AddQuestion(questionnaire, question);
        m_topic = m_fixture.AddTopic(questionnaire);
    }

    // Returns the new participation's id, which the tests use as JoinUserID to update or delete
    // its rows.
    std::int64_t Post(std::int64_t topic, const std::string& answer, std::int64_t user = 0) {
        StatsSubmission submission;
        submission.answer = answer;
        return m_fixture.AddSubmission(topic, user, submission);
    }

    std::vector<std::int64_t> PerChoice(std::int64_t topic) {
        // An empty web prefix is passed, since only the counts are read.
        return core::LoadQuestionStatistics(m_fixture.Connection(), topic, m_question, "").counts.perChoice;
    }

    testsupport::StatsFixture m_fixture;
    std::int64_t m_question = 0;
    std::int64_t m_topic = 0;
};

TEST_F(StoredAnswerChangesTest, EveryChangeOfTheStoredAnswersShowsInTheNextCount) {
    using Counts = std::vector<std::int64_t>;
    Post(m_topic, "A");
    const auto repost = Post(m_topic, "B");
    EXPECT_EQ(PerChoice(m_topic), (Counts{1, 1, 0}));
    // A second count with no change must match the first.
    EXPECT_EQ(PerChoice(m_topic), (Counts{1, 1, 0})) << "counted again with nothing changed";

    Post(m_topic, "C");
    EXPECT_EQ(PerChoice(m_topic), (Counts{1, 1, 1})) << "a new post";
    core::TSqliteConnection& connection = m_fixture.Connection();
    // Rewrites the stored answer of an existing participation in place, so the count has to see
    // the new content, not just a change in the number of rows.
    connection.Execute("UPDATE UserEvaluation SET Answer = 'A' WHERE JoinUserID = ?", {repost});
    EXPECT_EQ(PerChoice(m_topic), (Counts{2, 0, 1})) << "a repost over the same participation";
    connection.Execute("DELETE FROM UserEvaluation WHERE JoinUserID = ?", {repost});
    connection.Execute("DELETE FROM JoinUser WHERE JoinUserID = ?", {repost});
    EXPECT_EQ(PerChoice(m_topic), (Counts{1, 0, 1})) << "a deleted participation";
    {
        // The web service of another program writes through its own connection to the file.
        core::TSqliteConnection other(m_fixture.Database().Location().path, 1000, testsupport::TestKey);
        other.Execute("UPDATE UserEvaluation SET Answer = 'B'");
    }
    EXPECT_EQ(PerChoice(m_topic), (Counts{0, 2, 0})) << "a write by another connection";
    const auto user = m_fixture.AddUser("u1");
    Post(m_topic, "C", user);
    EXPECT_EQ(PerChoice(m_topic), (Counts{0, 2, 1})) << "a post of a registered user";
    connection.Execute("DELETE FROM User WHERE UserID = ?", {user});
    // Deleting the user must also drop that user's participation from the count.
    EXPECT_EQ(PerChoice(m_topic), (Counts{0, 2, 0})) << "a deleted user takes the participation along";
}

TEST_F(StoredAnswerChangesTest, SmallAndLargeTopicsCountAlike) {
    // A topic with few of the stored answers has its rows looked up; one with most of them is
    // read in one pass over the answer table.
    const auto small = m_fixture.AddTopic(
        m_fixture.Connection().GetTableInt("SELECT QuestionnaireID FROM Topic WHERE TopicID = ?", {m_topic}));
    // i = 0, 3, 6 and 9 give four A; the other eight posts give B.
    for (int i = 0; i < 12; ++i) {
        Post(m_topic, i % 3 == 0 ? "A" : "B");
    }
    Post(small, "C");
    Post(small, "A");
    // The blank post counts as neither chosen nor not chosen, so notChosen stays 0 and correct is
    // the four A.
    Post(m_topic, " ");  // a blank list has no items
    EXPECT_EQ(PerChoice(m_topic), (std::vector<std::int64_t>{4, 8, 0}));
    // The second topic counts only its own two posts, even though both topics share the
    // questionnaire and question.
    EXPECT_EQ(PerChoice(small), (std::vector<std::int64_t>{1, 0, 1}));
    const auto counts = core::LoadQuestionStatistics(m_fixture.Connection(), m_topic, m_question, "").counts;
    EXPECT_EQ(counts.notChosen, 0);
    EXPECT_EQ(counts.correct, 4);
}

TEST_F(StoredAnswerChangesTest, ManyDistinctLongAndChineseItemsAreCountedExactly) {
    // Free text posted in place of letters: more distinct items than a choice question has,
    // items too long to pack, and a character whose second GBK byte is the list separator.
    StatsQuestion second = MakeQuestion(1, 0, 10);
    second.sno = 2;
    const auto secondId = m_fixture.AddQuestion(
        m_fixture.Connection().GetTableInt("SELECT QuestionnaireID FROM Topic WHERE TopicID = ?", {m_topic}),
        second);
    std::int64_t posted = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i) {
            // Each x-item names no choice, so the first question counts it as not chosen, while
            // the second question counts B.
            Post(m_topic, "x" + std::to_string(i) + "`B");
        }
        Post(m_topic, "A`C");
        Post(m_topic, "A, very long item`C");
        Post(m_topic, "ABCDEFG`B");  // the longest item told by its packed bytes
        Post(m_topic, "ABCDEFGH");   // one byte more, no item after it
        // The B after the character still lands in the second question, so the split keeps the
        // character whole.
        Post(m_topic, "乣`B");
        Post(m_topic, "B");
        // 40 + 6 posts per round.
        posted += 46;
    }
    const auto first = core::LoadQuestionStatistics(m_fixture.Connection(), m_topic, m_question, "");
    EXPECT_EQ(first.counts.perChoice, (std::vector<std::int64_t>{3, 3, 0}));
    // In each round only "A`C" and "B" name a choice for the first question; the other 44 posts
    // are not chosen, so 6 are subtracted.
    EXPECT_EQ(first.counts.notChosen, posted - 6);
    const auto all = core::CountTopicQuestions(m_fixture.Connection(), m_topic);
    ASSERT_EQ(all.counts.size(), 2u);
    EXPECT_EQ(all.counts[0].perChoice, first.counts.perChoice);
    EXPECT_EQ(all.counts[0].notChosen, first.counts.notChosen);
    // Per round the second question gets 40 + 2 B (from "ABCDEFG`B" and the character post) and 2
    // C, which gives 126 and 6 over three rounds. "ABCDEFGH" and "B" have no second item.
    EXPECT_EQ(all.counts[1].perChoice, (std::vector<std::int64_t>{0, 126, 6}));
    EXPECT_EQ(core::LoadQuestionStatistics(m_fixture.Connection(), m_topic, secondId, "").counts.perChoice,
              all.counts[1].perChoice);
}

TEST_F(QuestionStatisticsTest, MissingQuestionLeavesEverythingEmpty) {
    // The fixture holds no question or topic, so question 77 is not found.
    const auto result = core::LoadQuestionStatistics(m_fixture.Connection(), 1, 77, "");
    EXPECT_FALSE(result.found);
    // Without a question, the caption has no part, type or score.
    EXPECT_EQ(result.caption, "答题统计");
    EXPECT_TRUE(result.bars.empty());
    EXPECT_TRUE(result.viewHtml.empty());
}

}  // namespace

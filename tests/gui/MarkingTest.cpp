// The marking window over a small topic: the keyboard path, refusals, a mark changed under the
// marker, and the filters.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "core/marking/MarkStore.h"
#include "core/marking/MarkingPresenter.h"
#include "marking/FrmMarkByHand.h"
#include "tests/gui/support/ConsoleFixture.h"
#include "tests/support/MarkingFixture.h"
#include "ui/testing/Find.h"

using ui::testing::Find;

namespace {

// The marking rows are added when the fixture is built, before any test code runs, and the window
// is made only when a test asks for it.
class MarkingWindow : public guitest::ConsoleFixture {
protected:
    // Each call makes a new window, which replaces any earlier one, then shows it. Refresh loads
    // the topic, question and answer before the test reads them.
    marking::TfrmMarkByHand& Window() {
        form = std::make_unique<marking::TfrmMarkByHand>(database);
        form->show();
        form->Refresh();
        return *form;
    }
    // Finds a label by its object name in the current window, so Window() must have been called
    // first.
    std::string Text(const char* label) { return Find<QLabel>(form.get(), label)->text().toStdString(); }
    std::string Answer() {
        return Find<QPlainTextEdit>(form.get(), "txtAnswer")->toPlainText().toStdString();
    }
    // Types the points as a marker does and presses Enter.
    void Mark(const QString& points) {
        auto* box = Find<QLineEdit>(form.get(), "txtPoints");
        // The box is cleared first so the typed points replace what it showed.
        box->clear();
        QTest::keyClicks(box, points);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Returns the evaluation's stored scores in the test helper's text form, to compare before and
    // after a save.
    std::string Scores(std::int64_t evaluationId) {
        return testsupport::StoredScores(database.Db().Connection(), evaluationId);
    }

    // Declared before form, so the rows exist before any window is built.
    testsupport::MarkingRows rows = testsupport::AddMarkingRows(database.Db().Connection());
    std::unique_ptr<marking::TfrmMarkByHand> form;
};

}  // namespace

// A valid mark followed by Enter saves and moves on to the next answer. An out-of-range mark is
// refused in the status line and stays on the same answer.
TEST_F(MarkingWindow, PointsAndEnterSaveAndMoveOnToTheNextAnswer) {
    Window();
    EXPECT_EQ(Text("lblLeft"), "3 份待批改");
    EXPECT_EQ(Text("lblQuestion"), "2、第2题说明");
    EXPECT_EQ(Answer(), "因为光速不变");
    Mark("4.5");
    EXPECT_EQ(Scores(rows.aliceEval), "6.5|2`4.5`0");
    EXPECT_EQ(Text("lblLeft"), "2 份待批改");
    EXPECT_EQ(Answer(), "答案二");

    // Refused: the status gives the range, the answer stays and the stored scores are unchanged.
    Mark("3.5");  // the second essay is worth 3
    EXPECT_EQ(Text("lblStatus"), "评分须在 0 到 3 分之间");
    EXPECT_EQ(Answer(), "答案二");
    EXPECT_EQ(Scores(rows.aliceEval), "6.5|2`4.5`0");

    auto* comment = Find<QLineEdit>(form.get(), "txtComment");
    Find<QLineEdit>(form.get(), "txtPoints")->setText(QStringLiteral("3"));
    comment->setText(QStringLiteral("很好"));  // key clicks carry ASCII only
    // Enter in the comment box saves the points and the comment together.
    QTest::keyClick(comment, Qt::Key_Return);
    EXPECT_EQ(Scores(rows.aliceEval), "9.5|2`4.5`3");
    EXPECT_EQ(
        database.Db().QueryString("SELECT Comment FROM AnswerMark WHERE QuestionID = ?;", {rows.shortId}),
        "很好");
    // The anonymous answer is HTML as typed: shown as the text it is.
    EXPECT_EQ(Answer(), "<script>alert(1)</script>");
    EXPECT_EQ(Text("lblRespondent"), "答题人：匿名　时间：2024-03-01 10:00:00");
}

// A mark saved by someone else after the window loaded is replaced by the marker's mark, and the
// status line says so.
TEST_F(MarkingWindow, AMarkChangedUnderTheMarkerIsReplacedAndSaid) {
    Window();
    // Another administrator marks the answer shown, after the window read it.
    core::marking::MarkStore other(database.Db().Connection());
    // The other store's mark is saved first; the window's later mark still saves over it.
    ASSERT_EQ(other.SaveMark(rows.aliceEval, rows.essayId, "1", "", 0).outcome,
              core::marking::MarkOutcome::Saved);
    Mark("4");
    EXPECT_EQ(Text("lblStatus"), core::marking::ChangedUnderYouMessage);
    EXPECT_EQ(Scores(rows.aliceEval), "6|2`4`0");
}

// The state, respondent and question filters each narrow the list to one answer.
TEST_F(MarkingWindow, FiltersChooseWhatIsShown) {
    Window();
    Mark("5");
    auto* shown = Find<QComboBox>(form.get(), "selState");
    // Shows only marked answers; the points box shows the mark already saved.
    shown->setCurrentIndex(shown->findText(QStringLiteral("已批改")));
    EXPECT_EQ(Answer(), "因为光速不变");
    EXPECT_EQ(Find<QLineEdit>(form.get(), "txtPoints")->text().toStdString(), "5");
    EXPECT_EQ(Text("lblPosition"), "1 / 1");

    shown->setCurrentIndex(shown->findText(QStringLiteral("全部")));
    auto* respondent = Find<QComboBox>(form.get(), "selRespondent");
    respondent->setCurrentIndex(respondent->findText(QStringLiteral("匿名")));
    EXPECT_EQ(Answer(), "<script>alert(1)</script>");
    EXPECT_EQ(Text("lblPosition"), "1 / 1");

    // Index 0 clears the respondent filter before the question filter is tried on its own.
    respondent->setCurrentIndex(0);
    auto* question = Find<QComboBox>(form.get(), "selQuestion");
    // Questions are found by their id, held in the item's data as qlonglong.
    question->setCurrentIndex(question->findData(QVariant::fromValue<qlonglong>(rows.shortId)));
    EXPECT_EQ(Answer(), "答案二");
    EXPECT_EQ(Text("lblPosition"), "1 / 1");
}

// With no topic set for marking by hand, the topic box is empty and the question label says why
// and how to set one. After the setting changes, a refresh loads the question again.
TEST_F(MarkingWindow, WithoutATopicMarkedByHandItSaysWhyAndHowToSetOne) {
    Execute("UPDATE Topic SET MarkByHand = 0");
    Window();
    EXPECT_EQ(Find<QComboBox>(form.get(), "selTopic")->count(), 0);
    EXPECT_EQ(Text("lblQuestion"), core::marking::NoMarkTopics);
    EXPECT_NE(Text("lblQuestion").find("没有设为人工批卷的问卷"), std::string::npos);
    EXPECT_NE(Text("lblQuestion").find("勾选“人工批卷”"), std::string::npos);

    Execute("UPDATE Topic SET MarkByHand = 1");
    // Refresh is needed: the window does not notice the database change by itself.
    form->Refresh();
    EXPECT_EQ(Text("lblQuestion"), "2、第2题说明");
    EXPECT_EQ(Text("lblLeft"), "3 份待批改");
}

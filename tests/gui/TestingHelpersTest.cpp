// The helpers every GUI test leans on: a scripted message box that fails a test whose questions and
// answers disagree, and the lookup of a window's controls by object name.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QWidget>

#include "ui/testing/FakeMessageBox.h"
#include "ui/testing/Find.h"

namespace {

using core::MessageKind;
using ui::testing::Find;
using ui::testing::TFakeMessageBox;

// The fake returns queued answers in the order AnswerNext added them, and Texts keeps every shown
// text in call order, whether it came from Tell or Ask.
TEST(FakeMessageBox, AnswersInOrderAndFailsOnQuestionsAndAnswersThatDoNotMeet) {
    TFakeMessageBox messages;
    messages.AnswerNext(true);
    messages.AnswerNext(false);
    messages.Tell(MessageKind::Information, "完成。");  // an OK box takes no answer
    EXPECT_TRUE(messages.Ask(MessageKind::Confirmation, "删除？"));
    EXPECT_FALSE(messages.Ask(MessageKind::Confirmation, "再删除？"));
    // Tell consumed no queued answer, so true went to the first Ask and false to the second.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"完成。", "删除？", "再删除？"}));

    // The block must report a nonfatal failure whose message contains the given text; an Ask with
    // nothing queued returns false and reports the question.
    EXPECT_NONFATAL_FAILURE(
        {
            TFakeMessageBox unscripted;
            EXPECT_FALSE(unscripted.Ask(MessageKind::Confirmation, "清空数据库？"));
        },
        "unscripted question: 清空数据库？");
    // Nothing in the block fails until the fake goes out of scope, so the count of unused answers
    // is reported when the fake is destroyed.
    EXPECT_NONFATAL_FAILURE(
        {
            TFakeMessageBox unused;
            unused.AnswerNext(true);
        },
        "1 scripted answer(s) left for questions never asked");
}

// Find matches on both object name and type, searching below the given widget, and throws
// std::logic_error unless exactly one object matches.
TEST(Find, NamesExactlyOneControlOfTheAskedType) {
    QWidget window;
    window.setObjectName("frmSample");
    auto* title = new QLineEdit(&window);
    title->setObjectName("txtTitle");
    auto* inner = new QWidget(&window);
    auto* action = new QAction(inner);
    action->setObjectName("ac_Save");
    EXPECT_EQ(Find<QLineEdit>(&window, "txtTitle"), title);
    // The action's parent is inner, so it is a grandchild of the window.
    EXPECT_EQ(Find<QAction>(&window, "ac_Save"), action) << "found below the first level too";
    EXPECT_THROW(Find<QAction>(&window, "txtTitle"), std::logic_error) << "right name, wrong type";
    EXPECT_THROW(Find<QLineEdit>(&window, "txtNone"), std::logic_error);
    (new QLineEdit(inner))->setObjectName("txtTitle");
    // A second QLineEdit named txtTitle under inner makes the name ambiguous, so Find throws
    // instead of choosing one.
    EXPECT_THROW(Find<QLineEdit>(&window, "txtTitle"), std::logic_error) << "two namesakes";
}

}  // namespace

// GUI tests of the authoring windows: the HTML text editor, the questionnaire, question and part
// editors, publishing and topic editing, driven through their components with the fakes answering.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "authoring/Editors.h"
#include "authoring/FrmBaseQuestion.h"
#include "authoring/FrmBaseQuestionPart.h"
#include "authoring/FrmBaseQuestionnaire.h"
#include "authoring/FrmEditTopic.h"
#include "authoring/FrmToTopic.h"
#include "authoring/HTMLEdit.h"
#include "core/QuestionKinds.h"
#include "core/authoring/AuthoringTexts.h"
#include "core/authoring/QuestionnaireStore.h"
#include "tests/gui/support/ConsoleFixture.h"
#include "ui/QtModalRunner.h"
#include "ui/testing/FakeColorDialog.h"
#include "ui/testing/FakeInputBox.h"
#include "ui/testing/Find.h"

using ui::testing::Find;

namespace {

using authoring::THTMLEdit;

// Fixture for every test here. It adds a fake color dialog and a fake input box to the console
// fixture, and builds one authoring context from them. colors and input are declared before
// context, so they are constructed before Context() binds them; keep that order.
class AuthoringTest : public guitest::ConsoleFixture {
protected:
    // Bundles the fixture's folder paths, log, database and fake services (messages, progress,
    // files, modal runner, sheets) with the two fakes. The preview test builds the same context by
    // hand but swaps in a real modal runner.
    authoring::TAuthoringContext Context() {
        return {.paths = folder.Paths(),
                .log = log,
                .database = database,
                .services = {messages, progress, files, modal, sheets},
                .colors = colors,
                .input = input};
    }

    // Selects characters [from, to) of the editor's text.
    static void Select(THTMLEdit& edit, int from, int to) {
        // Sets the anchor at from, then moves the position to to while keeping the anchor, so the
        // selection covers [from, to). For example, Select(edit, 1, 9) on "a  word  b" selects "
        // word  ".
        QTextCursor cursor = edit.Memo()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit.Memo()->setTextCursor(cursor);
    }
    // An empty selection at one position, so the editor's commands see a caret and no selected
    // text.
    static void Caret(THTMLEdit& edit, int at) { Select(edit, at, at); }

    // Converts the editor's text to std::string so EXPECT_EQ can compare it with narrow literals
    // and print it on failure.
    static std::string Text(const THTMLEdit& edit) { return edit.Text().toStdString(); }

    // A part editor answer: type the title and save.
    void AnswerPart(const QString& title) {
        // Queues a handler for the next modal dialog the code under test runs. The reference
        // dynamic_cast throws std::bad_cast if that dialog is not a part editor. Returning
        // dialog.result() after the OK click hands the runner whatever result OK left on the
        // dialog.
        modal.AnswerNext([title](QDialog& dialog) {
            auto& part = dynamic_cast<authoring::TfrmBaseQuestionPart&>(dialog);
            Find<QLineEdit>(&part, "txtTitle")->setText(title);
            Find<QPushButton>(&part, "btnOK")->click();
            return dialog.result();
        });
    }

    // Makes the given top-level row current, which is how the list windows decide which part or
    // question an action works on. topLevelItem returns nullptr for a row out of range.
    static void SelectRow(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }

    ui::testing::TFakeColorDialog colors;
    ui::testing::TFakeInputBox input;
    authoring::TAuthoringContext context = Context();
};

// Drives each HTML toolbar command on a standalone editor, with the fakes standing in for the
// color and link dialogs.
TEST_F(AuthoringTest, HtmlEditorCommands) {
    THTMLEdit edit(colors, input);
    edit.SetText(QStringLiteral("a  word  b"));
    // The selection includes the spaces around "word". The expected result shows the Bold command
    // drops them and wraps only the trimmed text.
    Select(edit, 1, 9);  // "  word  "
    edit.ButtonAt(THTMLEdit::Bold)->click();
    EXPECT_EQ(Text(edit), "a<b>word</b>b");

    // With a caret and no selection, Blank inserts a non-breaking space entity at the caret.
    Caret(edit, 1);
    edit.ButtonAt(THTMLEdit::Blank)->click();
    EXPECT_EQ(Text(edit), "a&nbsp;<b>word</b>b");
    Caret(edit, 0);
    // At position 0, Table inserts a one-cell borderless table before all the existing text.
    edit.ButtonAt(THTMLEdit::Table)->click();
    EXPECT_EQ(Text(edit), "<table border=0><tr><td></td></tr></table>a&nbsp;<b>word</b>b");
    // A caret with nothing selected: Italic, FontColor and URL must neither change the text nor
    // open the color or input dialogs. The two empty-request checks below show that no dialog was
    // opened.
    Caret(edit, 3);
    for (THTMLEdit::Button button : {THTMLEdit::Italic, THTMLEdit::FontColor, THTMLEdit::URL}) {
        edit.ButtonAt(button)->click();
    }
    EXPECT_TRUE(colors.captions.empty());  // nothing selected: no dialog
    EXPECT_TRUE(input.requests.empty());

    edit.SetText(QStringLiteral("x site y"));
    // Selects " site " in "x site y". Positions 1 to 7 run from the first space through the second
    // space.
    Select(edit, 1, 7);
    input.AnswerNext("ftp://example.org");
    edit.ButtonAt(THTMLEdit::URL)->click();
    // The ftp address is not accepted, so no link is made. The selection's surrounding spaces are
    // still removed, leaving "xsitey".
    EXPECT_EQ(Text(edit), "xsitey");  // refused: the selection stays, trimmed
    ASSERT_EQ(input.requests.size(), 1u);
    EXPECT_EQ(input.requests[0].caption, "HTML文本编辑器 - 创建链接");
    EXPECT_EQ(input.requests[0].prompt, "请输入链接地址：");
    EXPECT_EQ(input.requests[0].defaultText, "http://");
    // In "xsitey", [1, 5) is exactly "site". The http address is accepted and wrapped as a link
    // that opens in a new target.
    Select(edit, 1, 5);
    input.AnswerNext("http://example.org");
    edit.ButtonAt(THTMLEdit::URL)->click();
    EXPECT_EQ(Text(edit), "x<a href=\"http://example.org\" target=\"_blank\">site</a>y");

    edit.SetText(QStringLiteral("one"));
    Select(edit, 0, 3);
    // Pure red from the fake color dialog is written as the upper-case hex color #FF0000.
    colors.AnswerNext(core::RgbColor{255, 0, 0});
    edit.ButtonAt(THTMLEdit::FontColor)->click();
    EXPECT_EQ(Text(edit), "<font color=\"#FF0000\">one</font>");
    EXPECT_EQ(colors.captions.back(), "HTML文本编辑器 - 设置字体颜色");

    // Checks two things: the memo shows an HTML line break as a real newline, and Text() turns
    // that newline back into CRLF rather than into the original tag.
    edit.SetText(QStringLiteral("first<BR>second"));
    EXPECT_EQ(edit.Memo()->toPlainText(), QStringLiteral("first\nsecond"));
    EXPECT_EQ(Text(edit), "first\r\nsecond");
    // Setting an empty string leaves the previous text in place, as the unchanged expectation
    // shows.
    edit.SetText(QString());
    EXPECT_EQ(Text(edit), "first\r\nsecond");
}

// Adds a child under category 1 and a grandchild under that child, then reads the category combo
// of a new questionnaire window. The expected list shows two things: descendants follow their
// parent before the next top-level category, and each level adds one leading dot.
TEST_F(AuthoringTest, CategoryTreeShowsLevelsWithDots) {
    const std::int64_t child = AddCategory(1, "子类");
    AddCategory(child, "孙类");
    // Id 0 with editing enabled opens the window in create mode, which gives it the create title
    // checked below.
    authoring::TfrmBaseQuestionnaire window(context, 0, true);
    std::vector<std::string> items;
    for (int i = 0; i < Find<QComboBox>(&window, "selCategory")->count(); ++i) {
        items.push_back(Find<QComboBox>(&window, "selCategory")->itemText(i).toStdString());
    }
    EXPECT_EQ(items, (std::vector<std::string>{"调查", "·子类", "··孙类", "测试"}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("问卷创建"));
}

// After parts A, B and C are added and B is deleted, a new part D must get a fresh key rather than
// reuse the freed one. Column 0 holds the keys (1, 3, 4); column 1 holds the renumbered positions
// (1, 2, 3).
TEST_F(AuthoringTest, CreateWindowPartsAfterADeleteKeepTheirKeys) {
    authoring::TfrmBaseQuestionnaire window(context, 0, true);
    for (const char* title : {"A", "B", "C"}) {
        AnswerPart(QString::fromUtf8(title));
        Find<QAction>(&window, "ac_AddQuestionPart")->trigger();
    }
    SelectRow(Find<QTreeWidget>(&window, "lstQuestionPart"), 1);
    // The fake message box answers the delete confirmation with yes. The question text is checked
    // just after.
    messages.AnswerNext(true);
    Find<QAction>(&window, "ac_DeleteQuestionPat")->trigger();
    EXPECT_EQ(messages.LastText(), "是否删除该大题？");
    AnswerPart(QStringLiteral("D"));
    Find<QAction>(&window, "ac_AddQuestionPart")->trigger();
    EXPECT_EQ(guitest::ConsoleFixture::Column(*Find<QTreeWidget>(&window, "lstQuestionPart"), 0),
              (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_EQ(guitest::ConsoleFixture::Column(*Find<QTreeWidget>(&window, "lstQuestionPart"), 1),
              (std::vector<std::string>{"1", "2", "3"}));
    // Row 1 is now C, key 3. Opening the editor must show C's title, so the edit action looks the
    // part up by the current row's key and not by the old position.
    SelectRow(Find<QTreeWidget>(&window, "lstQuestionPart"), 1);
    QString shownTitle;
    // Only reads the title and rejects the dialog without clicking anything, so the part stays
    // unchanged.
    modal.AnswerNext([&shownTitle](QDialog& dialog) {
        shownTitle = Find<QLineEdit>(&dialog, "txtTitle")->text();
        return int(QDialog::Rejected);
    });
    window.ac_EditQuestionPartExecute();
    EXPECT_EQ(shownTitle, QStringLiteral("C"));
}

// Checks how the required selector reacts to the chosen index and to typed options, then checks
// how answer, extra score and flags are normalized on save.
TEST_F(AuthoringTest, QuestionWindowRequiredSelectorAndStoredAnswer) {
    const std::int64_t id = AddQuestionnaire("问卷");
    authoring::TfrmBaseQuestion window(context, {core::authoring::EditorMode::Create, id, 0, nullptr}, true);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("问题创建"));
    EXPECT_EQ(Find<QComboBox>(&window, "selMNO")->itemText(0), QStringLiteral("整卷"));
    Find<QCheckBox>(&window, "chkSpecialAnswer")->click();
    Find<QComboBox>(&window, "selRequired")->setCurrentIndex(3);
    // setCurrentIndex does not emit activated in Qt, so the test emits it to run the window's
    // handler as a user pick would.
    emit Find<QComboBox>(&window, "selRequired")->activated(3);
    EXPECT_EQ(Find<QComboBox>(&window, "selRequired")->currentText(), QStringLiteral("反馈必填"));
    Find<QComboBox>(&window, "selRequired")->setCurrentIndex(1);
    // With no options typed yet, choosing index 1 is undone back to index 0. Index 3 was kept just
    // above.
    emit Find<QComboBox>(&window, "selRequired")->activated(1);
    EXPECT_EQ(Find<QComboBox>(&window, "selRequired")->currentIndex(), 0);

    Find<authoring::THTMLEdit>(&window, "txtContent")->SetText(QStringLiteral("甲`乙`丙"));
    Find<QComboBox>(&window, "selRequired")->setCurrentIndex(3);
    emit Find<QComboBox>(&window, "selRequired")->activated(3);
    EXPECT_EQ(Find<QComboBox>(&window, "selRequired")->currentIndex(), 3);
    // Clearing the options after index 3 was kept does not reset the selector. It still reads
    // "反馈必填".
    Find<authoring::THTMLEdit>(&window, "txtContent")->Memo()->clear();
    EXPECT_EQ(Find<QComboBox>(&window, "selRequired")->currentText(), QStringLiteral("反馈必填"));

    Find<authoring::THTMLEdit>(&window, "txtContent")->SetText(QStringLiteral("甲`乙`丙"));
    Find<QLineEdit>(&window, "txtTitle")->setText(QStringLiteral("多选题"));
    Find<QComboBox>(&window, "selQuestionType")->setCurrentIndex(1);
    Find<QPlainTextEdit>(&window, "txtAnswer")->setPlainText(QStringLiteral("a`c\n"));
    // The doubled backtick leaves an empty value between separators, which the save check reports
    // as an invalid number.
    Find<QLineEdit>(&window, "txtSubScore")->setText(QStringLiteral("2``1"));
    Find<QPushButton>(&window, "btnOK")->click();
    EXPECT_EQ(messages.LastText(), "附加分值含有非法数字");
    Find<QLineEdit>(&window, "txtSubScore")->setText(QStringLiteral("1.5"));
    Find<QPushButton>(&window, "btnOK")->click();
    // The saved row shows the normalization. "a`c\n" is stored as "A`C", combo index 1 as type id
    // 2, the ticked special answer as 1, and required index 3 as 2.
    ASSERT_TRUE(window.Saved());
    EXPECT_EQ(
        Count(
            "SELECT count(*) FROM Question WHERE Answer = 'A`C' AND SubScore = '1.5' AND QuestionTypeID = 2 "
            "AND SpecialAnswer = 1 AND Required = 2"),
        1);
}

// The answer is checked against the typed options before saving. Letters past the last option are
// refused, and a comma-separated answer is stored sorted, upper case and joined with backticks.
TEST_F(AuthoringTest, QuestionWindowChecksTheAnswerAsTheGraderReadsIt) {
    const std::int64_t id = AddQuestionnaire("问卷");
    authoring::TfrmBaseQuestion window(context, {core::authoring::EditorMode::Create, id, 0, nullptr}, true);
    // The fields say how options and letters are written.
    EXPECT_TRUE(Find<authoring::THTMLEdit>(&window, "txtContent")->toolTip().contains(QStringLiteral("`")));
    EXPECT_TRUE(Find<authoring::THTMLEdit>(&window, "txtContent")
                    ->Memo()
                    ->placeholderText()
                    .contains(QStringLiteral("`")));
    EXPECT_TRUE(
        Find<QPlainTextEdit>(&window, "txtAnswer")->placeholderText().contains(QStringLiteral("A,C")));
    Find<QComboBox>(&window, "selQuestionType")->setCurrentIndex(1);
    Find<QLineEdit>(&window, "txtTitle")->setText(QStringLiteral("多选题"));
    Find<authoring::THTMLEdit>(&window, "txtContent")->SetText(QStringLiteral("甲`乙`丙"));
    Find<QPlainTextEdit>(&window, "txtAnswer")->setPlainText(QStringLiteral("a,d"));
    Find<QLineEdit>(&window, "txtScore")->setText(QStringLiteral("10"));
    Find<QLineEdit>(&window, "txtSubScore")->setText(QStringLiteral("5"));
    Find<QPushButton>(&window, "btnOK")->click();
    // Three options allow only A to C, so "d" is named in the error and the window does not save.
    EXPECT_EQ(messages.LastText(), "答案有误：“d”不是选项的字母（A 到 C）");
    EXPECT_FALSE(window.Saved());
    Find<QPlainTextEdit>(&window, "txtAnswer")->setPlainText(QStringLiteral("b,a"));
    Find<QPushButton>(&window, "btnOK")->click();
    ASSERT_TRUE(window.Saved());
    // "b,a" is stored as "A`B": sorted, upper-cased, with the comma replaced by a backtick.
    EXPECT_EQ(Count("SELECT count(*) FROM Question WHERE Answer = 'A`B'"), 1);
}

namespace {

// What a test types into a question of each scoring, and what the row then holds (nullptr: not
// looked at).
struct TTypedQuestion {
    // Options typed into the content field, separated by backticks.
    const char* options;
    const char* answer;
    const char* subScore;
    // Expected stored values. nullptr means the check for that column is skipped.
    const char* storedAnswer;
    const char* storedSubScore;
};

// Picks the input for each scoring. No answer for None. A single letter for Answer, stored
// upper-cased. Two letters plus an extra score for AnswerWithPartial. One score per option for
// PerOption, matching its two options.
TTypedQuestion TypedQuestionFor(core::Scoring scoring) {
    switch (scoring) {
        case core::Scoring::None:
            return {"甲`乙", "", "", nullptr, nullptr};
        case core::Scoring::Answer:
            return {"甲`乙", "b", "", "B", nullptr};
        case core::Scoring::AnswerWithPartial:
            return {"甲`乙`丙", "a`c", "5", "A`C", "5"};
        case core::Scoring::PerOption:
            return {"好`差", "", "10`0", nullptr, nullptr};
    }
    // Reached only for a value outside the four listed enumerators. It returns an all-null record.
    return {};
}

}  // namespace

// Creates one questionnaire through TEditors with one question of every stored kind. The fake
// modal runner answers the nested dialogs in the order the actions open them.
TEST_F(AuthoringTest, CreateWindowSavesEveryTypeInOneGo) {
    const auto kinds = core::StoredKinds();
    // Each handler is queued just before the action that opens its dialog, because the fake runner
    // hands queued answers to dialogs in order. typeIndex assumes the type combo lists kinds in
    // StoredKinds() order.
    auto addQuestion = [this](int typeIndex, const core::TQuestionKind& kind) {
        // [=] copies typeIndex and the kind into the handler, which runs later, when the question
        // dialog opens.
        modal.AnswerNext([=](QDialog& dialog) {
            const TTypedQuestion typed = TypedQuestionFor(kind.scoring);
            auto& question = dynamic_cast<authoring::TfrmBaseQuestion&>(dialog);
            Find<QComboBox>(&question, "selQuestionType")->setCurrentIndex(typeIndex);
            Find<QLineEdit>(&question, "txtTitle")
                ->setText(QString::fromUtf8(kind.name.data(), kind.name.size()));
            Find<authoring::THTMLEdit>(&question, "txtContent")->SetText(QString::fromUtf8(typed.options));
            Find<QPlainTextEdit>(&question, "txtAnswer")->setPlainText(QString::fromUtf8(typed.answer));
            Find<QLineEdit>(&question, "txtScore")->setText(QStringLiteral("10"));
            Find<QLineEdit>(&question, "txtSubScore")->setText(QString::fromUtf8(typed.subScore));
            Find<QPushButton>(&question, "btnOK")->click();
            return dialog.result();
        });
    };
    // Expected list columns: positions 1 to n, and the kind names in the same order.
    std::vector<std::string> numbers;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        numbers.push_back(std::to_string(i + 1));
        names.emplace_back(kinds[i].name);
    }
    // Answers the questionnaire window itself. Inside it, the part and every question are added
    // while the window is open, then the questionnaire is saved with OK.
    modal.AnswerNext([&](QDialog& dialog) {
        auto& window = dynamic_cast<authoring::TfrmBaseQuestionnaire&>(dialog);
        AnswerPart(QStringLiteral("第一部分"));
        Find<QAction>(&window, "ac_AddQuestionPart")->trigger();
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            addQuestion(static_cast<int>(i), kinds[i]);
            Find<QAction>(&window, "ac_AddQuestion")->trigger();
        }
        EXPECT_EQ(guitest::ConsoleFixture::Column(*Find<QTreeWidget>(&window, "lstQuestion"), 2), numbers);
        EXPECT_EQ(guitest::ConsoleFixture::Column(*Find<QTreeWidget>(&window, "lstQuestion"), 3), names);
        // Column 1 holds the part key of each question. Every question was added under the single
        // first part, whose key is 1.
        EXPECT_EQ(guitest::ConsoleFixture::Column(*Find<QTreeWidget>(&window, "lstQuestion"), 1),
                  std::vector<std::string>(kinds.size(), "1"));
        Find<QLineEdit>(&window, "txtTitle")->setText(QStringLiteral("每种题型"));
        Find<QLineEdit>(&window, "txtScore")->setText(QStringLiteral("30"));
        Find<QPushButton>(&window, "btnOK")->click();
        return dialog.result();
    });
    authoring::TEditors windows(context, nullptr);
    const std::optional<std::int64_t> id = windows.CreateQuestionnaire();
    ASSERT_TRUE(id);
    // The subquery only works because exactly one QuestionPart row exists. Every question must
    // point at that part through MNO.
    EXPECT_EQ(Count("SELECT count(*) FROM Question WHERE QuestionnaireID = " + std::to_string(*id) +
                    " AND MNO = (SELECT QuestionPartID FROM QuestionPart)"),
              static_cast<std::int64_t>(kinds.size()));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const TTypedQuestion typed = TypedQuestionFor(kinds[i].scoring);
        // "WHERE 1" below lets this filter start with AND. SNO i + 1 and the kind's type id pick
        // out the one row for this kind.
        const std::string row = " AND SNO = " + std::to_string(i + 1) + " AND QuestionTypeID = " +
                                std::to_string(core::QuestionTypeId(kinds[i].type));
        // The streamed englishName labels which kind failed.
        EXPECT_EQ(Count("SELECT count(*) FROM Question WHERE 1" + row), 1) << kinds[i].englishName;
        if (typed.storedAnswer != nullptr) {
            EXPECT_EQ(Count("SELECT count(*) FROM Question WHERE Answer = '" +
                            std::string(typed.storedAnswer) + "'" + row),
                      1)
                << kinds[i].englishName;
        }
        if (typed.storedSubScore != nullptr) {
            EXPECT_EQ(Count("SELECT count(*) FROM Question WHERE SubScore = '" +
                            std::string(typed.storedSubScore) + "'" + row),
                      1)
                << kinds[i].englishName;
        }
    }
}

// The parts' and questions' entries are buttons above their lists too, usable as the menus offer them.
TEST_F(AuthoringTest, PartAndQuestionEntriesAreButtonsAboveTheirLists) {
    const std::int64_t id = AddQuestionnaire("问卷");
    // Inserts the part directly, so the window opens with one part and no selection.
    Execute("INSERT INTO QuestionPart (QuestionnaireID, Title) VALUES (" + std::to_string(id) + ", '部分')");
    authoring::TfrmBaseQuestionnaire window(context, id, true);
    window.show();
    auto* add = Find<QPushButton>(&window, "btnAddQuestionPart");
    auto* edit = Find<QPushButton>(&window, "btnEditQuestionPart");
    EXPECT_EQ(add->text(), QStringLiteral("大题创建"));
    EXPECT_TRUE(add->isEnabled() && add->isVisible());
    // The edit buttons stay disabled until a row in their list is current.
    EXPECT_FALSE(edit->isEnabled()) << "no part selected";
    EXPECT_FALSE(Find<QPushButton>(&window, "btnEditQuestion")->isEnabled());
    SelectRow(Find<QTreeWidget>(&window, "lstQuestionPart"), 0);
    EXPECT_TRUE(edit->isEnabled());
    AnswerPart(QStringLiteral("第二部分"));
    // The add button opens the same part editor as the menu action, answered by the queued
    // handler.
    add->click();
    EXPECT_EQ(Count("SELECT count(*) FROM QuestionPart WHERE Title = '第二部分'"), 1);
}

// The topic and question windows ask before 关闭 drops edits; unedited or view-only they just close.
TEST_F(AuthoringTest, TopicAndQuestionWindowsAskBeforeDroppingEdits) {
    const std::int64_t id = AddQuestionnaire("原型");
    const std::int64_t topicId = AddTopic(id, "上线");
    {
        // The inner scope destroys this first window before a fresh one is opened on the same
        // topic.
        authoring::TfrmEditTopic edit(context, topicId, true, [](std::int64_t, QWidget*) {});
        edit.show();
        Find<QPushButton>(&edit, "btnCancel")->click();
        EXPECT_FALSE(edit.isVisible()) << "nothing edited: no question";
    }
    authoring::TfrmEditTopic edit(context, topicId, true, [](std::int64_t, QWidget*) {});
    edit.show();
    Find<QLineEdit>(&edit, "txtTitle")->setText(QStringLiteral("改名"));
    // No keeps the window open with its edit, so the later Escape must ask again.
    messages.AnswerNext(false);
    Find<QPushButton>(&edit, "btnCancel")->click();
    EXPECT_EQ(messages.LastText(), core::authoring::UnsavedCloseQuestion);
    EXPECT_TRUE(edit.isVisible()) << "No keeps the window and the edit";
    messages.AnswerNext(true);
    // Escape goes through the same question. Answered yes, the window closes, and the typed title
    // is dropped, so the stored title is unchanged.
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_FALSE(edit.isVisible());
    EXPECT_EQ(Count("SELECT count(*) FROM Topic WHERE Title = '上线'"), 1);

    authoring::TfrmBaseQuestion question(context, {core::authoring::EditorMode::Create, id, 0, nullptr},
                                         true);
    question.show();
    Find<QLineEdit>(&question, "txtTitle")->setText(QStringLiteral("草稿"));
    messages.AnswerNext(false);
    Find<QPushButton>(&question, "btnCancel")->click();
    EXPECT_TRUE(question.isVisible());
    // Three questions so far: the topic's No, the topic's Escape and this question window's No.
    EXPECT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.LastText(), core::authoring::UnsavedCloseQuestion);

    authoring::TfrmEditTopic view(context, topicId, false, [](std::int64_t, QWidget*) {});
    view.show();
    Find<QLineEdit>(&view, "txtTitle")->setText(QStringLiteral("看看"));
    Find<QPushButton>(&view, "btnCancel")->click();
    EXPECT_FALSE(view.isVisible()) << "a view-only window has nothing to lose";
    // The view-only window closed without adding a fourth question, even though its title was
    // typed.
    EXPECT_EQ(messages.shown.size(), 3u);
}

// A view-only questionnaire window must neither take input nor write anything, even when its
// action slots are called directly.
TEST_F(AuthoringTest, ViewOnlyWritesNothing) {
    const std::int64_t id = AddQuestionnaire("只读");
    Execute("INSERT INTO QuestionPart (QuestionnaireID, Title) VALUES (" + std::to_string(id) + ", '部分')");
    // MNO 0 puts the question under the whole questionnaire rather than under a part.
    Execute(
        "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
        "Title, "
        "MNO, SNO, Score) VALUES (" +
        std::to_string(id) + ", 1, 0, 0, 0, '题', 0, 1, 1)");
    authoring::TfrmBaseQuestionnaire window(context, id, false);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("问卷原型 - 只读")) << "a view, not an editor";
    QTest::keyClicks(Find<QLineEdit>(&window, "txtTitle"), QStringLiteral("abc"));
    EXPECT_EQ(Find<QLineEdit>(&window, "txtTitle")->text(), QStringLiteral("只读")) << "takes no typing";
    EXPECT_FALSE(Find<QComboBox>(&window, "selCategory")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&window, "btnOK")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&window, "btnAddQuestion")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&window, "btnAddQuestionPart")->isEnabled());
    EXPECT_FALSE(Find<QAction>(&window, "ac_AddQuestion")->isEnabled());
    EXPECT_FALSE(Find<QAction>(&window, "ac_DeleteQuestionPat")->isEnabled());
    // setText bypasses read-only, and the slots below are called directly, bypassing the disabled
    // buttons. Both routes must still leave the database untouched.
    Find<QLineEdit>(&window, "txtTitle")->setText(QStringLiteral("改了"));
    window.ac_OKExecute();
    SelectRow(Find<QTreeWidget>(&window, "lstQuestion"), 0);
    window.ac_DeleteQuestionExecute();
    SelectRow(Find<QTreeWidget>(&window, "lstQuestionPart"), 0);
    window.ac_DeleteQuestionPatExecute();
    bool questionOkEnabled = true;
    // The question editor opened from a view-only questionnaire must also have its OK disabled and
    // ignore a direct OK.
    modal.AnswerNext([&questionOkEnabled](QDialog& dialog) {
        auto& question = dynamic_cast<authoring::TfrmBaseQuestion&>(dialog);
        questionOkEnabled = Find<QPushButton>(&question, "btnOK")->isEnabled();
        Find<QLineEdit>(&question, "txtTitle")->setText(QStringLiteral("也改了"));
        question.ac_OKExecute();
        return int(QDialog::Rejected);
    });
    window.ac_EditQuestionExecute();
    EXPECT_FALSE(questionOkEnabled);
    EXPECT_EQ(Count("SELECT count(*) FROM Questionnaire WHERE Title = '只读'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM Question WHERE Title = '题'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM QuestionPart"), 1);
    // No confirmation or error was shown for any of the attempted writes.
    EXPECT_TRUE(messages.shown.empty());
}

// Publishing that fails in the database must keep the window open and show an error. A later
// attempt can then succeed.
TEST_F(AuthoringTest, FailedPublishKeepsTheWindowOpen) {
    const std::int64_t id = AddQuestionnaire("原型");
    authoring::TfrmToTopic window(context, [](std::int64_t, QWidget*) {});
    window.SetQuestionnaire(id, "原型");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("问卷上线 - 原型"));
    EXPECT_EQ(Find<QLineEdit>(&window, "txtTopicTitle")->text(), QStringLiteral("原型"));
    // The trigger aborts every Topic insert, which makes the publish fail.
    Execute("CREATE TRIGGER NoTopics BEFORE INSERT ON Topic BEGIN SELECT RAISE(ABORT, 'no'); END");
    window.show();
    Find<QPushButton>(&window, "btnOK")->click();
    EXPECT_EQ(messages.LastText(), "问卷上线失败");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.result(), int(QDialog::Rejected));
    Execute("DROP TRIGGER NoTopics");
    // An empty topic title falls back to the questionnaire's name, as the stored title shows. The
    // published topic is active and not repostable.
    Find<QLineEdit>(&window, "txtTopicTitle")->clear();
    Find<QPushButton>(&window, "btnOK")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Count("SELECT count(*) FROM Topic WHERE Title = '原型' AND Active = 1 AND CanRepost = 0"), 1);
}

// The typed start and end times are validated and stored, and the topic editor reads them back.
TEST_F(AuthoringTest, PublishingStoresTheTypedScheduleAndTheTopicWindowShowsIt) {
    using ui::testing::Find;
    const std::int64_t id = AddQuestionnaire("原型");
    authoring::TfrmToTopic window(context, [](std::int64_t, QWidget*) {});
    window.SetQuestionnaire(id, "原型");
    window.show();
    auto* start = Find<QLineEdit>(&window, "txtStartDate");
    auto* end = Find<QLineEdit>(&window, "txtEndDate");
    // keyClicks types as a user would, so any input handling on the field runs too.
    QTest::keyClicks(start, QStringLiteral("2030-05-02 08:00:00"));
    QTest::keyClicks(end, QStringLiteral("2030-05-01 08:00:00"));
    Find<QPushButton>(&window, "btnOK")->click();
    // An end before the start is refused with a message, and no topic is written.
    EXPECT_EQ(messages.LastText(), "结束时间必须晚于开始时间");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Count("SELECT count(*) FROM Topic"), 0);

    start->clear();
    // A date without a time is stored with a midnight time.
    QTest::keyClicks(start, QStringLiteral("2030-05-01"));
    Find<QPushButton>(&window, "btnOK")->click();
    EXPECT_FALSE(window.isVisible());
    // Only the earlier end-before-start message was shown. The successful publish showed none.
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(Count("SELECT count(*) FROM Topic WHERE StartDate = '2030-05-01 00:00:00' AND "
                    "EndDate = '2030-05-01 08:00:00'"),
              1);

    authoring::TfrmEditTopic edit(context, window.TopicId(), true, [](std::int64_t, QWidget*) {});
    EXPECT_EQ(Find<QLineEdit>(&edit, "txtStartDate")->text(), QStringLiteral("2030-05-01 00:00:00"));
    EXPECT_EQ(Find<QLineEdit>(&edit, "txtEndDate")->text(), QStringLiteral("2030-05-01 08:00:00"));
}

// The hand-marking box starts unticked in the publish window, is stored as 1 when ticked, shows
// ticked in the topic editor, and is stored as 0 when unticked there.
TEST_F(AuthoringTest, HandMarkingIsTickedWhenPublishingAndReadBackAndChangedInTheTopicWindow) {
    const std::int64_t id = AddQuestionnaire("原型");
    authoring::TfrmToTopic window(context, [](std::int64_t, QWidget*) {});
    window.SetQuestionnaire(id, "原型");
    window.show();
    auto* publishBox = Find<QCheckBox>(&window, "chkMarkByHand");
    ASSERT_TRUE(publishBox->isVisible());
    EXPECT_EQ(publishBox->text(), QStringLiteral("人工批卷"));
    EXPECT_FALSE(publishBox->isChecked());
    QTest::mouseClick(publishBox, Qt::LeftButton);
    Find<QPushButton>(&window, "btnOK")->click();
    EXPECT_EQ(Count("SELECT MarkByHand FROM Topic WHERE TopicID = " + std::to_string(window.TopicId())), 1);

    authoring::TfrmEditTopic edit(context, window.TopicId(), true, [](std::int64_t, QWidget*) {});
    edit.show();
    auto* editBox = Find<QCheckBox>(&edit, "chkMarkByHand");
    ASSERT_TRUE(editBox->isVisible());
    EXPECT_TRUE(editBox->isChecked());
    QTest::mouseClick(editBox, Qt::LeftButton);
    Find<QPushButton>(&edit, "btnOK")->click();
    EXPECT_EQ(Count("SELECT MarkByHand FROM Topic WHERE TopicID = " + std::to_string(window.TopicId())), 0);
}

// Pressing Return in a line field must not trigger any window's default button. Every window stays
// open, its text stays, and nothing is written.
TEST_F(AuthoringTest, EnterInAFieldKeepsEveryEditorWindowOpen) {
    const std::int64_t id = AddQuestionnaire("原型");
    const std::int64_t topicId = AddTopic(id, "上线");
    authoring::TfrmBaseQuestionnaire create(context, 0, true);
    authoring::TfrmToTopic publish(context, [](std::int64_t, QWidget*) {});
    publish.SetQuestionnaire(id, "原型");
    authoring::TfrmEditTopic edit(context, topicId, true, [](std::int64_t, QWidget*) {});
    authoring::TfrmBaseQuestion question(context, {core::authoring::EditorMode::Create, id, 0, nullptr},
                                         true);
    const std::pair<QDialog*, QLineEdit*> windows[] = {{&create, Find<QLineEdit>(&create, "txtTitle")},
                                                       {&publish, Find<QLineEdit>(&publish, "txtTopicTitle")},
                                                       {&edit, Find<QLineEdit>(&edit, "txtTitle")},
                                                       {&question, Find<QLineEdit>(&question, "txtTitle")}};
    for (const auto& [window, field] : windows) {
        window->show();
        field->setText(QStringLiteral("草稿"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(window->isVisible()) << window->windowTitle().toStdString();
        EXPECT_EQ(field->text(), QStringLiteral("草稿"));
    }
    EXPECT_TRUE(messages.shown.empty());
    // Only the topic added at the start exists, with its original title, so neither the publish
    // nor the topic window saved on Return.
    EXPECT_EQ(Count("SELECT count(*) FROM Topic"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM Topic WHERE Title = '上线'"), 1);

    messages.AnswerNext(false);  // Escape still asks over typed work: stay
    // Escape in the create window with a typed title asks first. Answered no, the window stays.
    QTest::keyClick(Find<QLineEdit>(&create, "txtTitle"), Qt::Key_Escape);
    EXPECT_EQ(messages.LastText(), "不保存问卷，直接关闭？");
    EXPECT_TRUE(create.isVisible());
    auto* cancel = Find<QPushButton>(&publish, "btnCancel");
    // Unlike a line field, a focused push button handles Return as a click, so Cancel closes the
    // publish window.
    cancel->setFocus();  // a focused button takes Enter as a click
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_FALSE(publish.isVisible());
}

// A view-only questionnaire closes on Escape without a confirmation.
TEST_F(AuthoringTest, EscapeClosesAViewOnlyQuestionnaireWithoutAsking) {
    authoring::TfrmBaseQuestionnaire view(context, AddQuestionnaire("只看"), false);
    view.show();
    QTest::keyClick(Find<QLineEdit>(&view, "txtTitle"), Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(messages.shown.empty());
}

// What a real modal run of a topic window saw while its "问卷原型" preview was open.
struct PreviewRun {
    // The owner window's visibility, seen while the preview was the active modal widget.
    bool ownerShown = false;
    // The preview's parent widget, or the owner's parent if no separate preview became modal.
    QWidget* previewParent = nullptr;
    QWidget* owner = nullptr;
};

// Runs `open` (which runs a topic window modally) with real event loops: in the window, `type` fills a
// field, "问卷原型" opens the preview, which is closed, then the window's OK button is pressed.
template <class Window>
PreviewRun RunWithPreview(const std::function<void()>& open, const std::function<void(Window&)>& type) {
    // Works through nested event loops. The first zero-delay timer fires once open() is running
    // the topic window modally. Clicking 问卷原型 then blocks inside the preview's own loop, where the
    // second timer fires, records what is visible and closes the preview. After that the click
    // returns and OK is pressed.
    PreviewRun run;
    QTimer::singleShot(0, [&run, &type] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        run.owner = window;
        type(*window);
        QTimer::singleShot(0, [&run, window] {
            QWidget* preview = QApplication::activeModalWidget();
            run.ownerShown = window->isVisible();
            run.previewParent = preview ? preview->parentWidget() : nullptr;
            // The check against the owner keeps the topic window itself from being rejected when
            // no separate preview became modal.
            if (auto* dialog = qobject_cast<QDialog*>(preview); dialog && dialog != window) {
                dialog->done(QDialog::Rejected);
            }
        });
        Find<QPushButton>(window, "btnQuestionnaire")->click();
        Find<QPushButton>(window, "btnOK")->click();
    });
    // A window left open fails the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        for (int i = 0; i < 4; ++i) {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->done(QDialog::Rejected);
            }
        }
    });
    guard.start(10000);
    open();
    // After open() returns, no modal widget may remain.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a modal window is left blocking the program";
    return run;
}

TEST_F(AuthoringTest, PreviewShowsOverTheTopicWindowsWhichKeepRunning) {
    const std::int64_t id = AddQuestionnaire("原型");
    const std::int64_t topicId = AddTopic(id, "旧标题");
    // A real modal runner, so the windows run their own event loops and the nested preview can be
    // observed.
    ui::TQtModalRunner realModal;
    authoring::TEditors windows({.paths = folder.Paths(),
                                 .log = log,
                                 .database = database,
                                 .services = {messages, progress, files, realModal, sheets},
                                 .colors = colors,
                                 .input = input},
                                nullptr);

    std::optional<std::int64_t> published;
    const PreviewRun publish = RunWithPreview<authoring::TfrmToTopic>(
        [&] { published = windows.PublishQuestionnaire(id, "原型"); },
        [](authoring::TfrmToTopic& window) {
            Find<QLineEdit>(&window, "txtTopicTitle")->setText(QStringLiteral("上线标题"));
        });
    EXPECT_TRUE(publish.ownerShown);
    // The preview must be parented to the topic window that opened it, and that window must stay
    // shown.
    EXPECT_EQ(publish.previewParent, publish.owner);
    ASSERT_TRUE(published);
    EXPECT_EQ(Count("SELECT count(*) FROM Topic WHERE Title = '上线标题' AND TopicID = " +
                    std::to_string(*published)),
              1);

    std::optional<std::int64_t> saved;
    const PreviewRun edit = RunWithPreview<authoring::TfrmEditTopic>(
        [&] { saved = windows.EditTopic(topicId); },
        [](authoring::TfrmEditTopic& window) {
            Find<QLineEdit>(&window, "txtTitle")->setText(QStringLiteral("新标题"));
        });
    EXPECT_TRUE(edit.ownerShown);
    EXPECT_EQ(edit.previewParent, edit.owner);
    EXPECT_EQ(saved, topicId);
    EXPECT_EQ(Count("SELECT count(*) FROM Topic WHERE Title = '新标题'"), 1);
}

// Inserting an image copies the chosen file and writes an img tag. Its path is under
// /Attachment/Topic/, with a name starting with Topic_, the questionnaire id and the topic id.
TEST_F(AuthoringTest, ImageButtonCopiesThePictureUnderTheTopicsPrefix) {
    const std::int64_t id = AddQuestionnaire("图");
    folder.WriteFile("in/pic.png", "png");
    const std::int64_t topicId = AddTopic(id, "上线");
    authoring::TfrmEditTopic window(context, topicId, true, [](std::int64_t, QWidget*) {});
    files.AnswerNext(folder.Folder() + "in/pic.png");
    Find<THTMLEdit>(&window, "txtContent")->ButtonAt(THTMLEdit::Image)->click();
    // For example, questionnaire 1 and topic 2 give the prefix "Topic_1_2_".
    const std::string prefix = "Topic_" + std::to_string(id) + "_" + std::to_string(topicId) + "_";
    EXPECT_NE(Text(*Find<THTMLEdit>(&window, "txtContent")).find("<img src=\"/Attachment/Topic/" + prefix),
              std::string::npos)
        << Text(*Find<THTMLEdit>(&window, "txtContent"));
    // The image button stays enabled after an insert.
    EXPECT_TRUE(Find<THTMLEdit>(&window, "txtContent")->ButtonAt(THTMLEdit::Image)->isEnabled());
}

// The topic picture is written only on save. Choosing it twice keeps one attachment. Closing
// without saving undoes both a new picture and a removal. Saving a removal deletes the file and
// its attachment row.
TEST_F(AuthoringTest, TopicPictureWaitsForSaveAndCloseUndoesIt) {
    const std::int64_t id = AddQuestionnaire("图");
    folder.WriteFile("in/pic.png", "png");
    const std::string picture = folder.Folder() + "in/pic.png";
    const std::int64_t topicId = AddTopic(id, "上线");
    auto stored = [this] {
        return database.Db().Connection().GetTableString("SELECT IntroImage FROM Topic;");
    };
    // Opens the editor, lets `change` set or clear the picture, then presses 保存 or 关闭.
    auto edit = [&](const std::function<void(authoring::TfrmEditTopic&)>& change, bool save) {
        authoring::TfrmEditTopic window(context, topicId, true, [](std::int64_t, QWidget*) {});
        window.show();
        change(window);
        Find<QPushButton>(&window, save ? "btnOK" : "btnCancel")->click();
        return window.Saved();
    };
    auto setPicture = [&](authoring::TfrmEditTopic& window) {
        files.AnswerNext(picture);
        Find<QAction>(&window, "mnuAddImage")->trigger();
    };
    auto clearPicture = [](authoring::TfrmEditTopic& window) {
        Find<QAction>(&window, "mnuDelImage")->trigger();
    };

    edit(
        [&](authoring::TfrmEditTopic& window) {
            setPicture(window);
            // The chosen picture must not reach the Topic row before 保存.
            EXPECT_EQ(stored(), "") << "written before 保存";
            setPicture(window);  // the first copy is replaced
        },
        true);
    const std::string saved = stored();
    // rfind with position 0 only matches at the start, so this checks that the saved path begins
    // with the topic's prefix.
    EXPECT_EQ(
        saved.rfind("Attachment/Topic/Topic_" + std::to_string(id) + "_" + std::to_string(topicId) + "_", 0),
        0u)
        << saved;
    // The first copy was replaced by the second, so one attachment row remains after saving.
    EXPECT_EQ(Count("SELECT count(*) FROM Attachment"), 1);

    edit(setPicture, false);
    edit(clearPicture, false);
    EXPECT_EQ(stored(), saved);
    EXPECT_TRUE(folder.Exists("Web/" + saved));
    // After the cancelled set and the cancelled clear, the stored path and its file under Web/ are
    // unchanged, and the copy made by the cancelled set is gone.
    EXPECT_EQ(Count("SELECT count(*) FROM Attachment"), 1) << "the unsaved copy is removed";

    // Saving a clear empties the column and removes both the file and its attachment row.
    EXPECT_TRUE(edit(clearPicture, true));
    EXPECT_EQ(stored(), "");
    EXPECT_FALSE(folder.Exists("Web/" + saved));
    EXPECT_EQ(Count("SELECT count(*) FROM Attachment"), 0);
}

}  // namespace

namespace {

// Every visible control lies inside its window with a usable size.
void ExpectNothingCutOff(QWidget& window, const char* name) {
    // Shows the window and processes events so layouts settle and geometry is final before
    // measuring.
    window.show();
    QApplication::processEvents();
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Skips hidden widgets, unnamed widgets and Qt's internal qt_-named children.
        if (!child->isVisible() || child->objectName().isEmpty() || child->objectName().startsWith("qt_")) {
            continue;
        }
        // Maps the child's origin into window coordinates. Its whole rectangle must lie inside the
        // window and be at least 16 pixels each way.
        const QRect inWindow(child->mapTo(&window, QPoint(0, 0)), child->size());
        EXPECT_TRUE(window.rect().contains(inWindow)) << name << ": " << child->objectName().toStdString();
        EXPECT_GE(child->width(), 16) << name << ": " << child->objectName().toStdString();
        EXPECT_GE(child->height(), 16) << name << ": " << child->objectName().toStdString();
    }
}

TEST_F(AuthoringTest, EditorWindowsShowEveryControl) {
    // Fills each editor with realistic sample content, then checks that nothing is clipped or
    // squeezed.
    const auto [id, questionId] = AddSampleQuestionnaire("常识小测验");
    authoring::TfrmBaseQuestionnaire questionnaire(context, id, true);
    Find<authoring::THTMLEdit>(&questionnaire, "txtContent")
        ->SetText(QStringLiteral("欢迎参加这个小测验。<br>共三道题。"));
    ExpectNothingCutOff(questionnaire, "questionnaire-editor");
    authoring::TfrmBaseQuestion question(context,
                                         {core::authoring::EditorMode::Edit, id, questionId, nullptr}, true);
    ExpectNothingCutOff(question, "question-editor");
    authoring::TfrmToTopic publish(context, [](std::int64_t, QWidget*) {});
    publish.SetQuestionnaire(id, "常识小测验");
    ExpectNothingCutOff(publish, "publish-window");
    authoring::TfrmEditTopic topic(context, AddTopic(id, "常识小测验（第一期）"), true,
                                   [](std::int64_t, QWidget*) {});
    ExpectNothingCutOff(topic, "topic-editor");
}

}  // namespace

namespace {

// Covers JSON export and import, GIFT export and partial GIFT import, a rejected file whose errors
// are shown in Chinese, and the export's file mode and symlink handling.
TEST_F(AuthoringTest, ConsoleExportsAndImportsQuestionnaireFiles) {
    const std::int64_t id = AddQuestionnaire("导出卷");
    Execute(
        "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
        "Title, "
        "Content, Answer, MNO, SNO, Score) VALUES (" +
        std::to_string(id) + ", 1, 0, 1, 0, '题', '甲`乙', 'B', 0, 1, 5)");
    auto& form = Console();
    // UpdateQuestionnaireMenu is called after selecting the row so the export action's visibility
    // matches the selection.
    Find<QTreeWidget>(&form, "lstQuestionnaire")->topLevelItem(0)->setSelected(true);
    form.UpdateQuestionnaireMenu();
    ASSERT_TRUE(Find<QAction>(&form, "ac_ExportQuestionnaire")->isVisible());
    files.AnswerNext(folder.Folder() + "out.json");
    Find<QAction>(&form, "ac_ExportQuestionnaire")->trigger();
    // The suggested save name is the questionnaire title with a .json extension.
    EXPECT_EQ(files.saveRequests.back().fileName, "导出卷.json");
    EXPECT_EQ(messages.LastText(), "问卷导出成功");

    files.AnswerNext(folder.Folder() + "out.json");
    Find<QAction>(&form, "ac_ImportQuestionnaire")->trigger();
    // Importing the exported file adds a second questionnaire, so the answer B now appears in two
    // questions.
    EXPECT_EQ(Count("SELECT count(*) FROM Question WHERE Answer = 'B'"), 2);
    EXPECT_EQ(Find<QTreeWidget>(&form, "lstQuestionnaire")->topLevelItemCount(), 2);

    // GIFT both ways: a question the file cannot bring is named in the message, the rest imported.
    Find<QTreeWidget>(&form, "lstQuestionnaire")->topLevelItem(0)->setSelected(true);
    form.UpdateQuestionnaireMenu();
    files.AnswerNext(folder.Folder() + "out.gift");
    Find<QAction>(&form, "ac_ExportQuestionnaire")->trigger();
    // In the GIFT export, the wrong option is written with ~ and the right one (B, the second
    // option) with =.
    EXPECT_NE(folder.ReadFile("out.gift").find("{\n\t~甲\n\t=乙\n}"), std::string::npos);
    // Appends a matching question that the import cannot bring in. The message must name that kind
    // while the rest of the file is still imported.
    folder.WriteFile("bank.gift", folder.ReadFile("out.gift") + "\n配对。{=猫 -> 喵 =狗 -> 汪}\n");
    files.AnswerNext(folder.Folder() + "bank.gift");
    Find<QAction>(&form, "ac_ImportQuestionnaire")->trigger();
    EXPECT_NE(messages.LastText().find("匹配题"), std::string::npos) << messages.LastText();
    EXPECT_EQ(Count("SELECT count(*) FROM Question WHERE Answer = 'B'"), 3);
    EXPECT_EQ(Find<QTreeWidget>(&form, "lstQuestionnaire")->topLevelItemCount(), 3);

    // Type 7 is outside the accepted 1 to 3. The whole file is refused, and the questionnaire
    // count stays at 3.
    folder.WriteFile("bad.json", R"({"format":1,"title":"t","questions":[{"type":7,"title":"q"}]})");
    files.AnswerNext(folder.Folder() + "bad.json");
    Find<QAction>(&form, "ac_ImportQuestionnaire")->trigger();
    // The faults in the window's language.
    EXPECT_NE(messages.LastText().find("questions[0].type：必须是 1 到 3 的整数"), std::string::npos)
        << messages.LastText();
    EXPECT_EQ(messages.LastText().find("must be"), std::string::npos) << messages.LastText();
    EXPECT_EQ(Count("SELECT count(*) FROM Questionnaire"), 3);

    // The exported file is its owner's alone, and a symlink at its name is replaced, not followed.
    struct stat status {};
    ASSERT_EQ(::stat((folder.Folder() + "out.json").c_str(), &status), 0);
    // Only the owner may read and write the exported file.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    folder.WriteFile("victim.txt", "keep me");
    std::filesystem::remove(folder.Folder() + "out.json");
    // Replaces out.json with a symlink to another file. The next export must replace the link
    // itself and leave the target's contents untouched.
    std::filesystem::create_symlink(folder.Folder() + "victim.txt", folder.Folder() + "out.json");
    Find<QTreeWidget>(&form, "lstQuestionnaire")->topLevelItem(0)->setSelected(true);
    form.UpdateQuestionnaireMenu();
    files.AnswerNext(folder.Folder() + "out.json");
    Find<QAction>(&form, "ac_ExportQuestionnaire")->trigger();
    EXPECT_EQ(messages.LastText(), "问卷导出成功");
    EXPECT_EQ(folder.ReadFile("victim.txt"), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(folder.Folder() + "out.json"));
}

}  // namespace

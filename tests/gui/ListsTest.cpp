// The console's two paged lists: paging, filters and searches, the topic check box, menus and deletions.

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "core/ListQueries.h"
#include "tests/gui/support/ConsoleFixture.h"
#include "ui/PagedList.h"
#include "ui/testing/Find.h"

using guitest::ConsoleFixture;

using ui::testing::Find;

namespace {

// One row of the paging table: how many topics to add, how many pages the selector should offer,
// whether it is enabled, and how many rows page one shows. The cases below show a page holds 30
// rows.
struct PagingCase {
    int rows;
    int pages;
    // Going by the cases, the selector is disabled only when it would hold exactly one page. With
    // 0 rows it has 0 pages and stays enabled.
    bool selectorEnabled;
    int rowsOnPageOne;
};

// Pairs the console fixture with a gtest parameter, so each PagingCase runs against its own
// console and database.
class TopicPaging : public ConsoleFixture, public ::testing::WithParamInterface<PagingCase> {};

// The topics are added before Console() builds the form, so the form's first load already sees all
// of them.
TEST_P(TopicPaging, CountsPagesSelectorButtonsAndRows) {
    const PagingCase expected = GetParam();
    const auto questionnaire = AddQuestionnaire("问卷");
    for (int i = 0; i < expected.rows; ++i) {
        AddTopic(questionnaire, "话题" + std::to_string(i));
    }
    auto& form = Console();
    auto* selTopicPageNum = Find<QComboBox>(&form, "selTopicPageNum");

    // The total label counts every row, not only the page. With 31 rows it reads "共 31 条" while
    // page one lists 30.
    EXPECT_EQ(Find<QLabel>(&form, "lblTopicTotal")->text().toStdString(),
              "共 " + std::to_string(expected.rows) + " 条");
    EXPECT_EQ(selTopicPageNum->count(), expected.pages);
    EXPECT_EQ(selTopicPageNum->isEnabled(), expected.selectorEnabled);
    EXPECT_EQ(Find<QTreeWidget>(&form, "lstTopics")->topLevelItemCount(), expected.rowsOnPageOne);
    // On page one, First and Prev are always off. Next and Last turn on only when a second page
    // exists.
    const bool twoPages = expected.pages >= 2;
    EXPECT_FALSE(Find<QAction>(&form, "ac_TopicFirst")->isEnabled());
    EXPECT_FALSE(Find<QAction>(&form, "ac_TopicPrev")->isEnabled());
    EXPECT_EQ(Find<QAction>(&form, "ac_TopicNext")->isEnabled(), twoPages);
    EXPECT_EQ(Find<QAction>(&form, "ac_TopicLast")->isEnabled(), twoPages);
    if (twoPages) {
        // Selector texts count pages from 1, so index 1 reads "第2页".
        EXPECT_EQ(selTopicPageNum->itemText(1).toStdString(), "第2页");
        Find<QAction>(&form, "ac_TopicNext")->trigger();
        // Page two holds what is left over page one: 31 - 30 = 1 row. The selector follows to
        // index 1, First turns on, and Last turns off because page two is the last page.
        EXPECT_EQ(Find<QTreeWidget>(&form, "lstTopics")->topLevelItemCount(), expected.rows - 30);
        EXPECT_EQ(selTopicPageNum->currentIndex(), 1);
        EXPECT_TRUE(Find<QAction>(&form, "ac_TopicFirst")->isEnabled());
        EXPECT_FALSE(Find<QAction>(&form, "ac_TopicLast")->isEnabled());
    }
}

// The cases are: empty, exactly one full page, and one row over a full page.
INSTANTIATE_TEST_SUITE_P(Rows, TopicPaging,
                         ::testing::Values(PagingCase{0, 0, true, 0}, PagingCase{30, 1, false, 30},
                                           PagingCase{31, 2, true, 30}));

// Active topics come before inactive ones, newest first within each group. "旧的下线" has the latest
// date (01-09) but is inactive, so it sorts last. Of the two active topics, 01-08 comes before
// 01-01.
TEST_F(ConsoleFixture, TopicRowsShowTheirColumnsNewestActiveFirst) {
    const auto questionnaire = AddQuestionnaire("问卷");
    AddTopic(questionnaire, "旧的下线", 0, "", "2013-01-09 10:00:00");
    AddTopic(questionnaire, "早的上线", 1, "", "2013-01-01 10:00:00");
    AddTopic(questionnaire, "晚的上线", 1, "", "2013-01-08 10:00:00");
    // The two UPDATEs touch only the topic that sorts first, so the column checks on row 0 below
    // see exactly these values.
    Execute("UPDATE Topic SET TopicTypeID = 2, CanRepost = 1 WHERE Title = '晚的上线'");
    Execute("UPDATE Topic SET EndDate = '2013-02-01 18:00:00' WHERE Title = '晚的上线'");
    auto& form = Console();
    auto* lstTopics = Find<QTreeWidget>(&form, "lstTopics");

    // Column 5 holds the title.
    EXPECT_EQ(Column(*lstTopics, 5), (std::vector<std::string>{"晚的上线", "早的上线", "旧的下线"}));
    QTreeWidgetItem* first = lstTopics->topLevelItem(0);
    // The check box in column 0 mirrors Active: checked for the active top row, unchecked for the
    // inactive row at index 2.
    EXPECT_EQ(first->checkState(0), Qt::Checked);
    EXPECT_EQ(first->text(1).toStdString(), "是");
    EXPECT_EQ(first->text(2).toStdString(), "是");
    EXPECT_EQ(first->text(3).toStdString(), "是");
    EXPECT_EQ(first->text(4).toStdString(), "否");
    // Column 6 shows only the date part of the creation time, while column 8 keeps the full end
    // time.
    EXPECT_EQ(first->text(6).toStdString(), "2013-01-08");
    EXPECT_EQ(first->text(7).toStdString(), "");  // no opening time: no limit
    EXPECT_EQ(first->text(8).toStdString(), "2013-02-01 18:00:00");
    EXPECT_EQ(lstTopics->topLevelItem(2)->checkState(0), Qt::Unchecked);
}

TEST_F(ConsoleFixture, TopicCheckBoxWritesActiveAndTheRowTextDoesNot) {
    const auto questionnaire = AddQuestionnaire("问卷");
    const auto topic = AddTopic(questionnaire, "话题", 0);
    auto& form = Console();
    auto* lstTopics = Find<QTreeWidget>(&form, "lstTopics");
    QTreeWidgetItem* item = lstTopics->topLevelItem(0);
    const std::string activeSql = "SELECT Active FROM Topic WHERE TopicID = " + std::to_string(topic);

    // The click point lies 10 px into the title section (5), at the row's vertical centre. That is
    // inside the row but away from the check box.
    const QRect title = lstTopics->visualItemRect(item);
    const QPoint onTitle(lstTopics->header()->sectionPosition(5) + 10, title.center().y());
    QTest::mouseClick(lstTopics->viewport(), Qt::LeftButton, {}, onTitle);
    // A click on the title must not write Active; Count reads the single value the query returns.
    EXPECT_EQ(Count(activeSql), 0);
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);

    // CheckBoxRect gives the box's rectangle in the list's viewport coordinates, so its centre
    // lands on the box itself.
    const QPoint onBox = ui::TPagedList::CheckBoxRect(*lstTopics, *item).center();
    QTest::mouseClick(lstTopics->viewport(), Qt::LeftButton, {}, onBox);
    // One click on the box writes Active = 1 and updates the row in place: check state and column
    // 1 text. The list stays enabled throughout.
    EXPECT_EQ(Count(activeSql), 1);
    EXPECT_EQ(item->checkState(0), Qt::Checked);
    EXPECT_EQ(item->text(1).toStdString(), "是");
    EXPECT_TRUE(lstTopics->isEnabled());

    // A second click turns Active back to 0 and column 1 back to "否".
    QTest::mouseClick(lstTopics->viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_EQ(Count(activeSql), 0);
    EXPECT_EQ(item->text(1).toStdString(), "否");
    // The toggle writes directly and leaves listsStale unset, so no full reload follows.
    EXPECT_FALSE(state.listsStale);
}

TEST_F(ConsoleFixture, TopicFilterAndSearchReplaceEachOther) {
    const auto questionnaire = AddQuestionnaire("问卷");
    AddTopic(questionnaire, "Alpha", 1);
    AddTopic(questionnaire, "Beta", 0);
    AddTopic(questionnaire, "Gamma \"引号\" 测验", 1);
    AddTopic(questionnaire, "Delta", 0, "说明里有 Alpha");
    auto& form = Console();
    auto* txtTopicTitle = Find<QLineEdit>(&form, "txtTopicTitle");
    auto* ac_TopicFind = Find<QAction>(&form, "ac_TopicFind");
    // Sorts the title column so the checks do not depend on the order the list shows.
    auto titles = [&] {
        auto column = Column(*Find<QTreeWidget>(&form, "lstTopics"), 5);
        std::sort(column.begin(), column.end());
        return column;
    };

    // The search matches title or content. "Delta" comes back through its description "说明里有
    // Alpha".
    txtTopicTitle->setText("Alpha");
    ac_TopicFind->trigger();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha", "Delta"}));

    // The filter ignores the text still standing in the search box.
    Find<QComboBox>(&form, "selFilterTopics")->setCurrentIndex(1);
    // The slot is called with the index directly. Index 1 keeps the active topics (Alpha, Gamma)
    // and index 2 keeps the inactive ones (Beta, Delta), whatever the search box still holds.
    form.selFilterTopicsChange(1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha", "Gamma \"引号\" 测验"}));
    form.selFilterTopicsChange(2);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Beta", "Delta"}));

    // And the search ignores the filter.
    txtTopicTitle->setText("  \"引号\"  ");
    ac_TopicFind->trigger();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Gamma \"引号\" 测验"}));
    // A search of spaces only lists all four topics, active and inactive alike.
    txtTopicTitle->setText("   ");
    ac_TopicFind->trigger();
    EXPECT_EQ(Find<QTreeWidget>(&form, "lstTopics")->topLevelItemCount(), 4);
}

TEST_F(ConsoleFixture, QuestionnaireSearchTakesOneCategoryAndQuotedText) {
    // Creates a child of category 1; category 1 reads "调查" in the selector.
    const auto child = AddCategory(1, "子类");
    AddQuestionnaire("调查 \"一\"", 1);
    AddQuestionnaire("调查二", child);
    AddQuestionnaire("测验", 2, std::nullopt, "内容提到调查");
    // Category 999 does not exist, so this questionnaire is never listed; only three of the four
    // appear.
    AddQuestionnaire("无类别", 999);
    auto& form = Console();
    auto* lstQuestionnaire = Find<QTreeWidget>(&form, "lstQuestionnaire");
    auto* selCategory = Find<QComboBox>(&form, "selCategory");
    auto* ac_Find = Find<QAction>(&form, "ac_Find");
    EXPECT_EQ(lstQuestionnaire->topLevelItemCount(), 3)
        << "a questionnaire without its category is not listed";

    // Choosing "调查" lists only questionnaires directly in that category. "调查二", which sits in its
    // child category, is left out.
    selCategory->setCurrentIndex(selCategory->findText("调查"));
    ac_Find->trigger();
    EXPECT_EQ(Column(*lstQuestionnaire, 2), (std::vector<std::string>{"调查 \"一\""}));

    // Index 0 is "全部类别", which puts no limit on category.
    selCategory->setCurrentIndex(0);
    // The quotes are matched literally inside the title "调查 \"一\"".
    Find<QLineEdit>(&form, "txtTitle")->setText("\"一\"");
    ac_Find->trigger();
    EXPECT_EQ(Column(*lstQuestionnaire, 2), (std::vector<std::string>{"调查 \"一\""}));

    // "调查" matches two titles plus the content of "测验", giving 3 rows. The total label agrees.
    Find<QLineEdit>(&form, "txtTitle")->setText("调查");
    ac_Find->trigger();
    EXPECT_EQ(lstQuestionnaire->topLevelItemCount(), 3) << "title or content";
    EXPECT_EQ(Find<QLabel>(&form, "lblTotal")->text().toStdString(), "共 3 条");
}

TEST_F(ConsoleFixture, QuestionnaireRowShowsCategoryQuestionCountScoreAndDate) {
    const auto id = AddQuestionnaire("问卷甲", 2);
    for (int i = 1; i <= 3; ++i) {
        // Three questions are inserted through the connection with bound parameters. Column 3
        // counts them as 3.
        database.Db().Connection().Execute(
            "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
            "Title, "
            "SNo, Score) VALUES (?, 1, 0, 0, 0, 'q', ?, 2.5)",
            {id, static_cast<std::int64_t>(i)});
    }
    Execute("UPDATE Questionnaire SET Score = 7.5");
    auto& form = Console();
    auto* lstQuestionnaire = Find<QTreeWidget>(&form, "lstQuestionnaire");
    // Columns: 0 is the id, 1 the category name ("测试" is category 2), 2 the title, 3 the question
    // count, 4 the score as text, 5 the creation date without its time.
    EXPECT_EQ(Column(*lstQuestionnaire, 0), std::vector<std::string>{std::to_string(id)});
    EXPECT_EQ(Column(*lstQuestionnaire, 1), std::vector<std::string>{"测试"});
    EXPECT_EQ(Column(*lstQuestionnaire, 3), std::vector<std::string>{"3"});
    EXPECT_EQ(Column(*lstQuestionnaire, 4), std::vector<std::string>{"7.5"});
    EXPECT_EQ(Column(*lstQuestionnaire, 5), std::vector<std::string>{"2013-01-05"});
}

TEST_F(ConsoleFixture, CategorySelectorNestsDescendantsAndSurvivesALoop) {
    const auto child = AddCategory(1, "子类");
    AddCategory(child, "孙类");
    // A category whose ParentID points at itself. LoadCategoryEntries must finish anyway, and the
    // loop does not show up in its entries.
    const auto looped = AddCategory(0, "环");
    Execute("UPDATE Category SET ParentID = " + std::to_string(looped) +
            " WHERE CategoryID = " + std::to_string(looped));
    std::vector<std::string> texts;
    for (const auto& entry : core::LoadCategoryEntries(database.Db())) {
        texts.push_back(entry.text);
    }
    // "全部类别" comes first, then each category followed by its descendants. Each level deeper gets
    // one more "·" in front.
    EXPECT_EQ(texts, (std::vector<std::string>{"全部类别", "调查", "·子类", "··孙类", "测试"}));
}

TEST_F(ConsoleFixture, ReloadIfStaleReloadsOnlyWhenTheFlagIsSet) {
    auto& form = Console();
    EXPECT_FALSE(state.listsStale);
    AddTopic(AddQuestionnaire("问卷"), "新话题");
    // Without the flag, ReloadIfStale reads nothing, so the topic added after the form was built
    // stays invisible.
    form.ReloadIfStale();
    EXPECT_EQ(Find<QTreeWidget>(&form, "lstTopics")->topLevelItemCount(), 0);
    state.listsStale = true;
    // With the flag set, it reloads the lists and then clears the flag.
    form.ReloadIfStale();
    EXPECT_EQ(Find<QTreeWidget>(&form, "lstTopics")->topLevelItemCount(), 1);
    EXPECT_FALSE(state.listsStale);
}

// Shown again after another window (or the service) wrote: the lists are today's, on the same page,
// with the same row selected; shown again with nothing written, nothing is read.
TEST_F(ConsoleFixture, ShowingTheConsoleReadsChangedListsKeepingPageAndSelection) {
    // 31 topics make two pages, with one row on page two.
    const auto questionnaire = AddQuestionnaire("问卷");
    for (int i = 0; i < 31; ++i) {
        AddTopic(questionnaire, "话题" + std::to_string(i));
    }
    auto& form = Console();
    auto* lstTopics = Find<QTreeWidget>(&form, "lstTopics");
    Find<QAction>(&form, "ac_TopicNext")->trigger();
    // Selects the only row on page two and remembers its title, to check the selection after a
    // reload.
    lstTopics->topLevelItem(0)->setSelected(true);
    const std::string selected = lstTopics->topLevelItem(0)->text(5).toStdString();

    // No data changed since the form was built, so the list still shows page two's single row.
    form.ShowCurrentData();
    EXPECT_EQ(lstTopics->topLevelItemCount(), 1) << "nothing changed: page 2 as it was";

    // Both writes go straight to the database, outside the form, and listsStale stays unset.
    AddTopic(questionnaire, "别处发布");  // as a table browser or the statistics console would
    Execute("UPDATE Questionnaire SET Title = '改名' WHERE QuestionnaireID = " +
            std::to_string(questionnaire));
    // Now the changed data is read again: the total becomes 32, the selector stays at index 1,
    // page two holds 2 rows, and the remembered row is selected again.
    form.ShowCurrentData();
    EXPECT_EQ(Find<QLabel>(&form, "lblTopicTotal")->text().toStdString(), "共 32 条");
    EXPECT_EQ(Find<QComboBox>(&form, "selTopicPageNum")->currentIndex(), 1) << "still page 2";
    ASSERT_EQ(lstTopics->topLevelItemCount(), 2);
    ASSERT_NE(form.TopicResult().RowCount(), 0);
    const QList<QTreeWidgetItem*> picked = lstTopics->selectedItems();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.front()->text(5).toStdString(), selected);
    // The questionnaire list is read again too, so it shows the new title.
    EXPECT_EQ(Column(*Find<QTreeWidget>(&form, "lstQuestionnaire"), 2), std::vector<std::string>{"改名"});
}

TEST_F(ConsoleFixture, MenusShowRowEntriesOnlyWithASelectedRow) {
    AddTopic(AddQuestionnaire("问卷"), "话题");
    auto& form = Console();
    // With nothing selected, the menu updates hide the row entries and leave Create and
    // TopicService visible.
    form.UpdateQuestionnaireMenu();
    form.UpdateTopicMenu();
    EXPECT_TRUE(Find<QAction>(&form, "ac_CreateQuestionnaire")->isVisible());
    EXPECT_FALSE(Find<QAction>(&form, "ac_EditQuestionnaire")->isVisible());
    EXPECT_FALSE(Find<QAction>(&form, "ac_DeleteQuestionnaire")->isVisible());
    EXPECT_FALSE(Find<QAction>(&form, "ac_ToTopic")->isVisible());
    EXPECT_FALSE(Find<QAction>(&form, "ac_TopicEdit")->isVisible());
    EXPECT_TRUE(Find<QAction>(&form, "ac_TopicService")->isVisible());

    Find<QTreeWidget>(&form, "lstQuestionnaire")->topLevelItem(0)->setSelected(true);
    Find<QTreeWidget>(&form, "lstTopics")->topLevelItem(0)->setSelected(true);
    // Once a row is selected in each list, the row entries show and TopicService hides. The
    // separate service button stays visible.
    form.UpdateQuestionnaireMenu();
    form.UpdateTopicMenu();
    EXPECT_TRUE(Find<QAction>(&form, "ac_EditQuestionnaire")->isVisible());
    EXPECT_TRUE(Find<QAction>(&form, "ac_DeleteQuestionnaire")->isVisible());
    EXPECT_TRUE(Find<QAction>(&form, "ac_ToTopic")->isVisible());
    EXPECT_TRUE(Find<QAction>(&form, "ac_TopicEdit")->isVisible());
    EXPECT_TRUE(Find<QAction>(&form, "ac_TopicDelete")->isVisible());
    EXPECT_FALSE(Find<QAction>(&form, "ac_TopicService")->isVisible());
    EXPECT_TRUE(Find<QToolButton>(&form, "btnService")->isVisible())
        << "hiding the menu entry leaves the service button";
}

TEST_F(ConsoleFixture, ListButtonsCarryTheMenuEntriesEnabledAsTheMenusOfferThem) {
    AddTopic(AddQuestionnaire("问卷"), "话题");
    auto& form = Console();
    // Pairs a button's object name with the action it stands for, and whether it needs a selected
    // row.
    struct Entry {
        const char* button;
        QAction* action;
        bool needsRow;
    };
    const Entry entries[] = {
        {"btnTopicEdit", Find<QAction>(&form, "ac_TopicEdit"), true},
        {"btnTopicDelete", Find<QAction>(&form, "ac_TopicDelete"), true},
        {"btnCreateQuestionnaire", Find<QAction>(&form, "ac_CreateQuestionnaire"), false},
        {"btnEditQuestionnaire", Find<QAction>(&form, "ac_EditQuestionnaire"), true},
        {"btnDeleteQuestionnaire", Find<QAction>(&form, "ac_DeleteQuestionnaire"), true},
        {"btnToTopic", Find<QAction>(&form, "ac_ToTopic"), true},
        {"btnExportQuestionnaire", Find<QAction>(&form, "ac_ExportQuestionnaire"), true},
        {"btnImportQuestionnaire", Find<QAction>(&form, "ac_ImportQuestionnaire"), false}};
    // findChild returns null when no button has that name, hence the ASSERT before each use.
    auto button = [&form](const char* name) { return form.findChild<QPushButton*>(name); };
    for (const Entry& entry : entries) {
        ASSERT_NE(button(entry.button), nullptr) << entry.button;
        // Each button carries its action's text. Buttons that need a row start disabled, because
        // the first load selects nothing.
        EXPECT_EQ(button(entry.button)->text(), entry.action->text());
        EXPECT_TRUE(button(entry.button)->isVisibleTo(&form)) << entry.button;
        EXPECT_EQ(button(entry.button)->isEnabled(), !entry.needsRow) << entry.button;
    }
    form.UpdateQuestionnaireMenu();  // a menu opened without a row hides the row entries
    form.UpdateTopicMenu();
    // Selecting rows enables every button, without another menu update being called.
    Find<QTreeWidget>(&form, "lstQuestionnaire")->topLevelItem(0)->setSelected(true);
    Find<QTreeWidget>(&form, "lstTopics")->topLevelItem(0)->setSelected(true);
    for (const Entry& entry : entries) {
        EXPECT_TRUE(button(entry.button)->isEnabled()) << entry.button;
    }
    // Clicking the buttons opens the same editor entries as the actions, in click order.
    // btnToTopic opens "PublishQuestionnaire".
    for (const char* name :
         {"btnEditQuestionnaire", "btnToTopic", "btnTopicEdit", "btnCreateQuestionnaire"}) {
        button(name)->click();
    }
    std::vector<std::string> opened;
    for (const auto& call : editors.calls) {
        opened.push_back(call.entry);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"EditQuestionnaire", "PublishQuestionnaire", "EditTopic",
                                                "CreateQuestionnaire"}));

    // ac_FindExecute reloads the questionnaires and the filter call reloads the topics. Both leave
    // no row selected, so row buttons disable again while Create stays enabled.
    form.ac_FindExecute();  // a reload leaves no row selected
    form.selFilterTopicsChange(1);
    EXPECT_FALSE(button("btnEditQuestionnaire")->isEnabled());
    EXPECT_FALSE(button("btnTopicEdit")->isEnabled());
    EXPECT_TRUE(button("btnCreateQuestionnaire")->isEnabled());
}

TEST_F(ConsoleFixture, EmptyListsSayHowToStart) {
    auto& form = Console();
    // The hint is a label inside the list's viewport. It shows while the list is empty.
    auto* hint = Find<QTreeWidget>(&form, "lstQuestionnaire")->viewport()->findChild<QLabel*>("lblEmptyHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("右键或点击「问卷创建」新建问卷"));
    EXPECT_TRUE(hint->isVisibleTo(&form));
    auto* topicHint = Find<QTreeWidget>(&form, "lstTopics")->viewport()->findChild<QLabel*>("lblEmptyHint");
    ASSERT_NE(topicHint, nullptr);
    EXPECT_TRUE(topicHint->isVisibleTo(&form));

    AddTopic(AddQuestionnaire("问卷"), "话题");
    // Reloading both lists once they have rows hides both hints.
    form.ac_FindExecute();
    form.ac_TopicFindExecute();
    EXPECT_FALSE(hint->isVisibleTo(&form));
    EXPECT_FALSE(topicHint->isVisibleTo(&form));
}

TEST_F(ConsoleFixture, EditorEntriesOpenTheirEditorsAndChangeNothingWithoutASave) {
    const auto questionnaire = AddQuestionnaire("问卷");
    const auto topic = AddTopic(questionnaire, "话题");
    auto& form = Console();
    Find<QTreeWidget>(&form, "lstQuestionnaire")->topLevelItem(0)->setSelected(true);
    Find<QTreeWidget>(&form, "lstTopics")->topLevelItem(0)->setSelected(true);
    // No answer is queued with editors.AnswerNext here. The test expects all three entries to be
    // recorded and nothing to change.
    Find<QAction>(&form, "ac_EditQuestionnaire")->trigger();
    Find<QAction>(&form, "ac_ToTopic")->trigger();
    Find<QAction>(&form, "ac_TopicEdit")->trigger();
    ASSERT_EQ(editors.calls.size(), 3u);
    EXPECT_EQ(editors.calls[0].entry, "EditQuestionnaire");
    EXPECT_EQ(editors.calls[0].id, questionnaire);
    EXPECT_EQ(editors.calls[1].entry, "PublishQuestionnaire");
    // The publish editor receives the selected questionnaire's title.
    EXPECT_EQ(editors.publishedTitles, std::vector<std::string>{"问卷"});
    EXPECT_EQ(editors.calls[2].entry, "EditTopic");
    EXPECT_EQ(editors.calls[2].id, topic);
    EXPECT_EQ(Column(*Find<QTreeWidget>(&form, "lstTopics"), 5), std::vector<std::string>{"话题"});
    EXPECT_EQ(service.contentChanges, 0) << "nothing saved, nothing for the web to show";
}

TEST_F(ConsoleFixture, SavedEditsAreReadBackIntoTheirRowsInPlace) {
    const auto first = AddQuestionnaire("甲", 1, std::nullopt, "", "2013-01-06 00:00:00");
    AddQuestionnaire("乙", 1, std::nullopt, "", "2013-01-05 00:00:00");
    const auto topic = AddTopic(first, "旧话题", 0);
    auto& form = Console();
    auto* lstQuestionnaire = Find<QTreeWidget>(&form, "lstQuestionnaire");
    auto* lstTopics = Find<QTreeWidget>(&form, "lstTopics");
    // Row 1 is "乙", since "甲" is newer and sorts first.
    lstQuestionnaire->topLevelItem(1)->setSelected(true);
    // The queued answer stands in for a saved edit: it rewrites "乙" and returns its id, first + 1.
    // The form then reads that row back.
    editors.AnswerNext([&]() -> std::optional<std::int64_t> {
        Execute(
            "UPDATE Questionnaire SET Title = '乙二', CategoryID = 2, CreateDate = '2013-03-05 10:00:00' "
            "WHERE Title = '乙'");
        return first + 1;
    });
    Find<QAction>(&form, "ac_EditQuestionnaire")->trigger();
    EXPECT_EQ(service.contentChanges, 1) << "the running service shows the edit at once";
    // The row is rewritten in place. Its new date, 2013-03-05, would sort it first, yet it stays
    // second.
    EXPECT_EQ(Column(*lstQuestionnaire, 2), (std::vector<std::string>{"甲", "乙二"})) << "not reordered";
    EXPECT_EQ(Column(*lstQuestionnaire, 5), (std::vector<std::string>{"2013-01-06", "2013-03-05"}));

    lstTopics->topLevelItem(0)->setSelected(true);
    editors.AnswerNext([&]() -> std::optional<std::int64_t> {
        // The edit makes the topic active, so the check box, column 1 and column 2 all change in
        // place.
        Execute("UPDATE Topic SET Title = '新话题', Active = 1, TopicTypeID = 2");
        return topic;
    });
    Find<QAction>(&form, "ac_TopicEdit")->trigger();
    EXPECT_EQ(service.contentChanges, 2);
    EXPECT_EQ(Column(*lstTopics, 5), std::vector<std::string>{"新话题"});
    EXPECT_EQ(Column(*lstTopics, 1), std::vector<std::string>{"是"});
    EXPECT_EQ(Column(*lstTopics, 2), std::vector<std::string>{"是"});
    EXPECT_EQ(lstTopics->topLevelItem(0)->checkState(0), Qt::Checked);
}

TEST_F(ConsoleFixture, ACreatedQuestionnaireAndAPublishedTopicReloadTheirLists) {
    AddQuestionnaire("问卷");
    auto& form = Console();
    // Creating a questionnaire reloads the questionnaire list, but does not count as a content
    // change for the service.
    editors.AnswerNext([&]() -> std::optional<std::int64_t> { return AddQuestionnaire("新问卷"); });
    Find<QAction>(&form, "ac_CreateQuestionnaire")->trigger();
    EXPECT_EQ(Find<QTreeWidget>(&form, "lstQuestionnaire")->topLevelItemCount(), 2);
    EXPECT_EQ(service.contentChanges, 0) << "a new questionnaire is on no topic yet";
    Find<QTreeWidget>(&form, "lstQuestionnaire")->topLevelItem(0)->setSelected(true);
    // Publishing adds a topic for questionnaire 1. That reloads the topic list and counts one
    // content change.
    editors.AnswerNext([&]() -> std::optional<std::int64_t> { return AddTopic(1, "上线"); });
    Find<QAction>(&form, "ac_ToTopic")->trigger();
    EXPECT_EQ(Column(*Find<QTreeWidget>(&form, "lstTopics"), 5), std::vector<std::string>{"上线"});
    EXPECT_EQ(service.contentChanges, 1);
}

TEST_F(ConsoleFixture, DeletingQuestionnaireOneRemovesItsAttachmentsOnly) {
    // Ids 10 and 11 both begin with 1, so the checks below show that only questionnaire 1's rows
    // and files go.
    for (std::int64_t id : {1, 10, 11}) {
        AddQuestionnaire("问卷" + std::to_string(id), 1, id);
        const auto topic = AddTopic(id, "话题" + std::to_string(id));
        const std::string n = std::to_string(id);
        // File names carry the questionnaire id after the first underscore: Questionnaire_<id>_…,
        // Question_<id>_<question>_…, Topic_<id>_<topic>_….
        AddAttachment("Questionnaire", "Questionnaire_" + n + "_a.jpg");
        AddAttachment("Question", "Question_" + n + "_7_b.jpg");
        AddAttachment("Topic", "Topic_" + n + "_" + std::to_string(topic) + "_c.jpg");
    }
    auto& form = Console();
    auto* lstQuestionnaire = Find<QTreeWidget>(&form, "lstQuestionnaire");
    QTreeWidgetItem* row = nullptr;
    // Looks the row up by its id text, so the test does not depend on the list's order.
    for (int i = 0; i < lstQuestionnaire->topLevelItemCount(); ++i) {
        if (lstQuestionnaire->topLevelItem(i)->text(0) == "1") {
            row = lstQuestionnaire->topLevelItem(i);
        }
    }
    ASSERT_NE(row, nullptr);
    row->setSelected(true);

    // Answers the confirmation with No, so nothing is deleted.
    messages.AnswerNext(false);
    Find<QAction>(&form, "ac_DeleteQuestionnaire")->trigger();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 3) << "No keeps everything";
    EXPECT_EQ(service.contentChanges, 0);

    messages.AnswerNext(true);
    Find<QAction>(&form, "ac_DeleteQuestionnaire")->trigger();
    EXPECT_EQ(messages.LastText(), "删除问卷将同时删除所有相关数据，是否继续？");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire WHERE QuestionnaireID = 1"), 0);
    EXPECT_EQ(service.contentChanges, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Topic"), 2) << "the trigger removes the questionnaire's topic";
    // '_' is a LIKE wildcard, so the ESCAPE makes "_1_" match only literal underscores around 1.
    // Of the 9 attachments, the 3 of questionnaire 1 go and 6 remain.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment WHERE FilePath LIKE '%\\_1\\_%' ESCAPE '\\'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment"), 6);
    EXPECT_FALSE(AttachmentFileExists("Questionnaire", "Questionnaire_1_a.jpg"));
    EXPECT_FALSE(AttachmentFileExists("Question", "Question_1_7_b.jpg"));
    EXPECT_FALSE(AttachmentFileExists("Topic", "Topic_1_1_c.jpg"));
    for (const char* n : {"10", "11"}) {
        EXPECT_TRUE(AttachmentFileExists("Questionnaire", std::string("Questionnaire_") + n + "_a.jpg"));
        EXPECT_TRUE(AttachmentFileExists("Question", std::string("Question_") + n + "_7_b.jpg"));
    }
    // The list is read again, leaving 11 then 10, and the total label follows.
    EXPECT_EQ(Column(*lstQuestionnaire, 0), (std::vector<std::string>{"11", "10"}));
    EXPECT_EQ(Find<QLabel>(&form, "lblTotal")->text().toStdString(), "共 2 条");
    EXPECT_EQ(Find<QTreeWidget>(&form, "lstTopics")->topLevelItemCount(), 2);
    // The progress bar rises as high as 6 during the delete. Afterwards it is hidden and back at
    // 0, and the form is enabled again.
    EXPECT_EQ(progress.highestPosition, 6);
    EXPECT_FALSE(progress.Visible());
    EXPECT_EQ(progress.Position(), 0);
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(ConsoleFixture, DeletingATopicRemovesItsOwnAttachments) {
    // Questionnaire id 3 gives topic file names of the form Topic_3_<topic>_x.jpg.
    const auto questionnaire = AddQuestionnaire("问卷", 1, 3);
    const auto kept = AddTopic(questionnaire, "留下");
    const auto removed = AddTopic(questionnaire, "删除");
    AddAttachment("Topic", "Topic_3_" + std::to_string(removed) + "_x.jpg");
    AddAttachment("Topic", "Topic_3_" + std::to_string(kept) + "_x.jpg");
    auto& form = Console();
    auto* lstTopics = Find<QTreeWidget>(&form, "lstTopics");
    // Selects the topic titled "删除" by its text, whatever its row.
    for (int i = 0; i < lstTopics->topLevelItemCount(); ++i) {
        if (lstTopics->topLevelItem(i)->text(5) == "删除") {
            lstTopics->topLevelItem(i)->setSelected(true);
        }
    }
    messages.AnswerNext(true);
    Find<QAction>(&form, "ac_TopicDelete")->trigger();
    // Deleting a topic asks with its own message, distinct from the questionnaire's.
    EXPECT_EQ(messages.LastText(), "删除上线问卷将同时删除所有相关数据，是否继续？");
    EXPECT_EQ(Column(*lstTopics, 5), std::vector<std::string>{"留下"});
    EXPECT_EQ(service.contentChanges, 1);
    EXPECT_FALSE(AttachmentFileExists("Topic", "Topic_3_" + std::to_string(removed) + "_x.jpg"));
    EXPECT_TRUE(AttachmentFileExists("Topic", "Topic_3_" + std::to_string(kept) + "_x.jpg"));
    // Only the deleted topic's attachment goes; the kept topic's row and file stay.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment"), 1);
    EXPECT_FALSE(progress.Visible());
}

}  // namespace

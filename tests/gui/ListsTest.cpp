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

using guitest::ConsoleFixture;

namespace {

struct PagingCase {
    int rows;
    int pages;
    bool selectorEnabled;
    int rowsOnPageOne;
};

class TopicPaging : public ConsoleFixture, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(TopicPaging, CountsPagesSelectorButtonsAndRows) {
    const PagingCase expected = GetParam();
    const auto questionnaire = AddQuestionnaire("问卷");
    for (int i = 0; i < expected.rows; ++i) {
        AddTopic(questionnaire, "话题" + std::to_string(i));
    }
    auto& form = Console();

    EXPECT_EQ(form.lblTopicTotal->text().toStdString(), "共 " + std::to_string(expected.rows) + " 条");
    EXPECT_EQ(form.selTopicPageNum->count(), expected.pages);
    EXPECT_EQ(form.selTopicPageNum->isEnabled(), expected.selectorEnabled);
    EXPECT_EQ(form.lstTopics->topLevelItemCount(), expected.rowsOnPageOne);
    const bool twoPages = expected.pages >= 2;
    EXPECT_FALSE(form.ac_TopicFirst->isEnabled());
    EXPECT_FALSE(form.ac_TopicPrev->isEnabled());
    EXPECT_EQ(form.ac_TopicNext->isEnabled(), twoPages);
    EXPECT_EQ(form.ac_TopicLast->isEnabled(), twoPages);
    if (twoPages) {
        EXPECT_EQ(form.selTopicPageNum->itemText(1).toStdString(), "第2页");
        form.ac_TopicNext->trigger();
        EXPECT_EQ(form.lstTopics->topLevelItemCount(), expected.rows - 30);
        EXPECT_EQ(form.selTopicPageNum->currentIndex(), 1);
        EXPECT_TRUE(form.ac_TopicFirst->isEnabled());
        EXPECT_FALSE(form.ac_TopicLast->isEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TopicPaging,
                         ::testing::Values(PagingCase{0, 0, true, 0}, PagingCase{30, 1, false, 30},
                                           PagingCase{31, 2, true, 30}));

TEST_F(ConsoleFixture, TopicRowsShowTheirColumnsNewestActiveFirst) {
    const auto questionnaire = AddQuestionnaire("问卷");
    AddTopic(questionnaire, "旧的下线", 0, "", "2013-01-09 10:00:00");
    AddTopic(questionnaire, "早的上线", 1, "", "2013-01-01 10:00:00");
    AddTopic(questionnaire, "晚的上线", 1, "", "2013-01-08 10:00:00");
    Execute("UPDATE Topic SET TopicTypeID = 2, CanRepost = 1 WHERE Title = '晚的上线'");
    Execute("UPDATE Topic SET EndDate = '2013-02-01 18:00:00' WHERE Title = '晚的上线'");
    auto& form = Console();

    EXPECT_EQ(Column(*form.lstTopics, 5), (std::vector<std::string>{"晚的上线", "早的上线", "旧的下线"}));
    QTreeWidgetItem* first = form.lstTopics->topLevelItem(0);
    EXPECT_EQ(first->checkState(0), Qt::Checked);
    EXPECT_EQ(first->text(1).toStdString(), "是");
    EXPECT_EQ(first->text(2).toStdString(), "是");
    EXPECT_EQ(first->text(3).toStdString(), "是");
    EXPECT_EQ(first->text(4).toStdString(), "否");
    EXPECT_EQ(first->text(6).toStdString(), "2013-01-08");
    EXPECT_EQ(first->text(7).toStdString(), "");  // no opening time: no limit
    EXPECT_EQ(first->text(8).toStdString(), "2013-02-01 18:00:00");
    EXPECT_EQ(form.lstTopics->topLevelItem(2)->checkState(0), Qt::Unchecked);
}

TEST_F(ConsoleFixture, TopicCheckBoxWritesActiveAndTheRowTextDoesNot) {
    const auto questionnaire = AddQuestionnaire("问卷");
    const auto topic = AddTopic(questionnaire, "话题", 0);
    auto& form = Console();
    QTreeWidgetItem* item = form.lstTopics->topLevelItem(0);
    const std::string activeSql = "SELECT Active FROM Topic WHERE TopicID = " + std::to_string(topic);

    const QRect title = form.lstTopics->visualItemRect(item);
    const QPoint onTitle(form.lstTopics->header()->sectionPosition(5) + 10, title.center().y());
    QTest::mouseClick(form.lstTopics->viewport(), Qt::LeftButton, {}, onTitle);
    EXPECT_EQ(Count(activeSql), 0);
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);

    const QPoint onBox = ui::TPagedList::CheckBoxRect(*form.lstTopics, *item).center();
    QTest::mouseClick(form.lstTopics->viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_EQ(Count(activeSql), 1);
    EXPECT_EQ(item->checkState(0), Qt::Checked);
    EXPECT_EQ(item->text(1).toStdString(), "是");
    EXPECT_TRUE(form.lstTopics->isEnabled());

    QTest::mouseClick(form.lstTopics->viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_EQ(Count(activeSql), 0);
    EXPECT_EQ(item->text(1).toStdString(), "否");
    EXPECT_FALSE(state.listsStale);
}

TEST_F(ConsoleFixture, TopicFilterAndSearchReplaceEachOther) {
    const auto questionnaire = AddQuestionnaire("问卷");
    AddTopic(questionnaire, "Alpha", 1);
    AddTopic(questionnaire, "Beta", 0);
    AddTopic(questionnaire, "Gamma \"引号\" 测验", 1);
    AddTopic(questionnaire, "Delta", 0, "说明里有 Alpha");
    auto& form = Console();
    auto titles = [&] {
        auto column = Column(*form.lstTopics, 5);
        std::sort(column.begin(), column.end());
        return column;
    };

    form.txtTopicTitle->setText("Alpha");
    form.ac_TopicFind->trigger();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha", "Delta"}));

    // The filter ignores the text still standing in the search box.
    form.selFilterTopics->setCurrentIndex(1);
    form.selFilterTopicsChange(1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha", "Gamma \"引号\" 测验"}));
    form.selFilterTopicsChange(2);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Beta", "Delta"}));

    // And the search ignores the filter.
    form.txtTopicTitle->setText("  \"引号\"  ");
    form.ac_TopicFind->trigger();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Gamma \"引号\" 测验"}));
    form.txtTopicTitle->setText("   ");
    form.ac_TopicFind->trigger();
    EXPECT_EQ(form.lstTopics->topLevelItemCount(), 4);
}

TEST_F(ConsoleFixture, QuestionnaireSearchTakesOneCategoryAndQuotedText) {
    const auto child = AddCategory(1, "子类");
    AddQuestionnaire("调查 \"一\"", 1);
    AddQuestionnaire("调查二", child);
    AddQuestionnaire("测验", 2, std::nullopt, "内容提到调查");
    AddQuestionnaire("无类别", 999);
    auto& form = Console();
    EXPECT_EQ(form.lstQuestionnaire->topLevelItemCount(), 3)
        << "a questionnaire without its category is not listed";

    form.selCategory->setCurrentIndex(form.selCategory->findText("调查"));
    form.ac_Find->trigger();
    EXPECT_EQ(Column(*form.lstQuestionnaire, 2), (std::vector<std::string>{"调查 \"一\""}));

    form.selCategory->setCurrentIndex(0);
    form.txtTitle->setText("\"一\"");
    form.ac_Find->trigger();
    EXPECT_EQ(Column(*form.lstQuestionnaire, 2), (std::vector<std::string>{"调查 \"一\""}));

    form.txtTitle->setText("调查");
    form.ac_Find->trigger();
    EXPECT_EQ(form.lstQuestionnaire->topLevelItemCount(), 3) << "title or content";
    EXPECT_EQ(form.lblTotal->text().toStdString(), "共 3 条");
}

TEST_F(ConsoleFixture, QuestionnaireRowShowsCategoryQuestionCountScoreAndDate) {
    const auto id = AddQuestionnaire("问卷甲", 2);
    for (int i = 1; i <= 3; ++i) {
        database.Db().Connection().Execute(
            "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
            "Title, "
            "SNo, Score) VALUES (?, 1, 0, 0, 0, 'q', ?, 2.5)",
            {id, static_cast<std::int64_t>(i)});
    }
    Execute("UPDATE Questionnaire SET Score = 7.5");
    auto& form = Console();
    EXPECT_EQ(Column(*form.lstQuestionnaire, 0), std::vector<std::string>{std::to_string(id)});
    EXPECT_EQ(Column(*form.lstQuestionnaire, 1), std::vector<std::string>{"测试"});
    EXPECT_EQ(Column(*form.lstQuestionnaire, 3), std::vector<std::string>{"3"});
    EXPECT_EQ(Column(*form.lstQuestionnaire, 4), std::vector<std::string>{"7.5"});
    EXPECT_EQ(Column(*form.lstQuestionnaire, 5), std::vector<std::string>{"2013-01-05"});
}

TEST_F(ConsoleFixture, CategorySelectorNestsDescendantsAndSurvivesALoop) {
    const auto child = AddCategory(1, "子类");
    AddCategory(child, "孙类");
    const auto looped = AddCategory(0, "环");
    Execute("UPDATE Category SET ParentID = " + std::to_string(looped) +
            " WHERE CategoryID = " + std::to_string(looped));
    std::vector<std::string> texts;
    for (const auto& entry : core::LoadCategoryEntries(database.Db())) {
        texts.push_back(entry.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"全部类别", "调查", "·子类", "··孙类", "测试"}));
}

TEST_F(ConsoleFixture, ReloadIfStaleReloadsOnlyWhenTheFlagIsSet) {
    auto& form = Console();
    EXPECT_FALSE(state.listsStale);
    AddTopic(AddQuestionnaire("问卷"), "新话题");
    form.ReloadIfStale();
    EXPECT_EQ(form.lstTopics->topLevelItemCount(), 0);
    state.listsStale = true;
    form.ReloadIfStale();
    EXPECT_EQ(form.lstTopics->topLevelItemCount(), 1);
    EXPECT_FALSE(state.listsStale);
}

TEST_F(ConsoleFixture, MenusShowRowEntriesOnlyWithASelectedRow) {
    AddTopic(AddQuestionnaire("问卷"), "话题");
    auto& form = Console();
    form.UpdateQuestionnaireMenu();
    form.UpdateTopicMenu();
    EXPECT_TRUE(form.ac_CreateQuestionnaire->isVisible());
    EXPECT_FALSE(form.ac_EditQuestionnaire->isVisible());
    EXPECT_FALSE(form.ac_DeleteQuestionnaire->isVisible());
    EXPECT_FALSE(form.ac_ToTopic->isVisible());
    EXPECT_FALSE(form.ac_TopicEdit->isVisible());
    EXPECT_TRUE(form.ac_TopicService->isVisible());

    form.lstQuestionnaire->topLevelItem(0)->setSelected(true);
    form.lstTopics->topLevelItem(0)->setSelected(true);
    form.UpdateQuestionnaireMenu();
    form.UpdateTopicMenu();
    EXPECT_TRUE(form.ac_EditQuestionnaire->isVisible());
    EXPECT_TRUE(form.ac_DeleteQuestionnaire->isVisible());
    EXPECT_TRUE(form.ac_ToTopic->isVisible());
    EXPECT_TRUE(form.ac_TopicEdit->isVisible());
    EXPECT_TRUE(form.ac_TopicDelete->isVisible());
    EXPECT_FALSE(form.ac_TopicService->isVisible());
    EXPECT_TRUE(form.btnService->isVisible()) << "hiding the menu entry leaves the service button";
}

TEST_F(ConsoleFixture, ListButtonsCarryTheMenuEntriesEnabledAsTheMenusOfferThem) {
    AddTopic(AddQuestionnaire("问卷"), "话题");
    auto& form = Console();
    struct Entry {
        const char* button;
        QAction* action;
        bool needsRow;
    };
    const Entry entries[] = {{"btnTopicEdit", form.ac_TopicEdit, true},
                             {"btnTopicDelete", form.ac_TopicDelete, true},
                             {"btnCreateQuestionnaire", form.ac_CreateQuestionnaire, false},
                             {"btnEditQuestionnaire", form.ac_EditQuestionnaire, true},
                             {"btnDeleteQuestionnaire", form.ac_DeleteQuestionnaire, true},
                             {"btnToTopic", form.ac_ToTopic, true},
                             {"btnExportQuestionnaire", form.ac_ExportQuestionnaire, true},
                             {"btnImportQuestionnaire", form.ac_ImportQuestionnaire, false}};
    auto button = [&form](const char* name) { return form.findChild<QPushButton*>(name); };
    for (const Entry& entry : entries) {
        ASSERT_NE(button(entry.button), nullptr) << entry.button;
        EXPECT_EQ(button(entry.button)->text(), entry.action->text());
        EXPECT_TRUE(button(entry.button)->isVisibleTo(&form)) << entry.button;
        EXPECT_EQ(button(entry.button)->isEnabled(), !entry.needsRow) << entry.button;
    }
    form.UpdateQuestionnaireMenu();  // a menu opened without a row hides the row entries
    form.UpdateTopicMenu();
    form.lstQuestionnaire->topLevelItem(0)->setSelected(true);
    form.lstTopics->topLevelItem(0)->setSelected(true);
    for (const Entry& entry : entries) {
        EXPECT_TRUE(button(entry.button)->isEnabled()) << entry.button;
    }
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

    form.ac_FindExecute();  // a reload leaves no row selected
    form.selFilterTopicsChange(1);
    EXPECT_FALSE(button("btnEditQuestionnaire")->isEnabled());
    EXPECT_FALSE(button("btnTopicEdit")->isEnabled());
    EXPECT_TRUE(button("btnCreateQuestionnaire")->isEnabled());
}

TEST_F(ConsoleFixture, EmptyListsSayHowToStart) {
    auto& form = Console();
    auto* hint = form.lstQuestionnaire->viewport()->findChild<QLabel*>("lblEmptyHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("右键或点击「问卷创建」新建问卷"));
    EXPECT_TRUE(hint->isVisibleTo(&form));
    auto* topicHint = form.lstTopics->viewport()->findChild<QLabel*>("lblEmptyHint");
    ASSERT_NE(topicHint, nullptr);
    EXPECT_TRUE(topicHint->isVisibleTo(&form));

    AddTopic(AddQuestionnaire("问卷"), "话题");
    form.ac_FindExecute();
    form.ac_TopicFindExecute();
    EXPECT_FALSE(hint->isVisibleTo(&form));
    EXPECT_FALSE(topicHint->isVisibleTo(&form));
}

TEST_F(ConsoleFixture, EditorEntriesOpenTheirEditorsAndChangeNothingWithoutASave) {
    const auto questionnaire = AddQuestionnaire("问卷");
    const auto topic = AddTopic(questionnaire, "话题");
    auto& form = Console();
    form.lstQuestionnaire->topLevelItem(0)->setSelected(true);
    form.lstTopics->topLevelItem(0)->setSelected(true);
    form.ac_EditQuestionnaire->trigger();
    form.ac_ToTopic->trigger();
    form.ac_TopicEdit->trigger();
    ASSERT_EQ(editors.calls.size(), 3u);
    EXPECT_EQ(editors.calls[0].entry, "EditQuestionnaire");
    EXPECT_EQ(editors.calls[0].id, questionnaire);
    EXPECT_EQ(editors.calls[1].entry, "PublishQuestionnaire");
    EXPECT_EQ(editors.publishedTitles, std::vector<std::string>{"问卷"});
    EXPECT_EQ(editors.calls[2].entry, "EditTopic");
    EXPECT_EQ(editors.calls[2].id, topic);
    EXPECT_EQ(Column(*form.lstTopics, 5), std::vector<std::string>{"话题"});
}

TEST_F(ConsoleFixture, SavedEditsAreReadBackIntoTheirRowsInPlace) {
    const auto first = AddQuestionnaire("甲", 1, std::nullopt, "", "2013-01-06 00:00:00");
    AddQuestionnaire("乙", 1, std::nullopt, "", "2013-01-05 00:00:00");
    const auto topic = AddTopic(first, "旧话题", 0);
    auto& form = Console();
    form.lstQuestionnaire->topLevelItem(1)->setSelected(true);
    editors.AnswerNext([&]() -> std::optional<std::int64_t> {
        Execute(
            "UPDATE Questionnaire SET Title = '乙二', CategoryID = 2, CreateDate = '2013-03-05 10:00:00' "
            "WHERE Title = '乙'");
        return first + 1;
    });
    form.ac_EditQuestionnaire->trigger();
    EXPECT_EQ(Column(*form.lstQuestionnaire, 2), (std::vector<std::string>{"甲", "乙二"})) << "not reordered";
    EXPECT_EQ(Column(*form.lstQuestionnaire, 5), (std::vector<std::string>{"2013-01-06", "2013-03-05"}));

    form.lstTopics->topLevelItem(0)->setSelected(true);
    editors.AnswerNext([&]() -> std::optional<std::int64_t> {
        Execute("UPDATE Topic SET Title = '新话题', Active = 1, TopicTypeID = 2");
        return topic;
    });
    form.ac_TopicEdit->trigger();
    EXPECT_EQ(Column(*form.lstTopics, 5), std::vector<std::string>{"新话题"});
    EXPECT_EQ(Column(*form.lstTopics, 1), std::vector<std::string>{"是"});
    EXPECT_EQ(Column(*form.lstTopics, 2), std::vector<std::string>{"是"});
    EXPECT_EQ(form.lstTopics->topLevelItem(0)->checkState(0), Qt::Checked);
}

TEST_F(ConsoleFixture, ACreatedQuestionnaireAndAPublishedTopicReloadTheirLists) {
    AddQuestionnaire("问卷");
    auto& form = Console();
    editors.AnswerNext([&]() -> std::optional<std::int64_t> { return AddQuestionnaire("新问卷"); });
    form.ac_CreateQuestionnaire->trigger();
    EXPECT_EQ(form.lstQuestionnaire->topLevelItemCount(), 2);
    form.lstQuestionnaire->topLevelItem(0)->setSelected(true);
    editors.AnswerNext([&]() -> std::optional<std::int64_t> { return AddTopic(1, "上线"); });
    form.ac_ToTopic->trigger();
    EXPECT_EQ(Column(*form.lstTopics, 5), std::vector<std::string>{"上线"});
}

TEST_F(ConsoleFixture, DeletingQuestionnaireOneRemovesItsAttachmentsOnly) {
    for (std::int64_t id : {1, 10, 11}) {
        AddQuestionnaire("问卷" + std::to_string(id), 1, id);
        const auto topic = AddTopic(id, "话题" + std::to_string(id));
        const std::string n = std::to_string(id);
        AddAttachment("Questionnaire", "Questionnaire_" + n + "_a.jpg");
        AddAttachment("Question", "Question_" + n + "_7_b.jpg");
        AddAttachment("Topic", "Topic_" + n + "_" + std::to_string(topic) + "_c.jpg");
    }
    auto& form = Console();
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < form.lstQuestionnaire->topLevelItemCount(); ++i) {
        if (form.lstQuestionnaire->topLevelItem(i)->text(0) == "1") {
            row = form.lstQuestionnaire->topLevelItem(i);
        }
    }
    ASSERT_NE(row, nullptr);
    row->setSelected(true);

    form.ac_DeleteQuestionnaire->trigger();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 3) << "No keeps everything";

    messages.AnswerNext(true);
    form.ac_DeleteQuestionnaire->trigger();
    EXPECT_EQ(messages.LastText(), "删除问卷将同时删除所有相关数据，是否继续？");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire WHERE QuestionnaireID = 1"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Topic"), 2) << "the trigger removes the questionnaire's topic";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment WHERE FilePath LIKE '%\\_1\\_%' ESCAPE '\\'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment"), 6);
    EXPECT_FALSE(AttachmentFileExists("Questionnaire", "Questionnaire_1_a.jpg"));
    EXPECT_FALSE(AttachmentFileExists("Question", "Question_1_7_b.jpg"));
    EXPECT_FALSE(AttachmentFileExists("Topic", "Topic_1_1_c.jpg"));
    for (const char* n : {"10", "11"}) {
        EXPECT_TRUE(AttachmentFileExists("Questionnaire", std::string("Questionnaire_") + n + "_a.jpg"));
        EXPECT_TRUE(AttachmentFileExists("Question", std::string("Question_") + n + "_7_b.jpg"));
    }
    EXPECT_EQ(Column(*form.lstQuestionnaire, 0), (std::vector<std::string>{"11", "10"}));
    EXPECT_EQ(form.lblTotal->text().toStdString(), "共 2 条");
    EXPECT_EQ(form.lstTopics->topLevelItemCount(), 2);
    EXPECT_EQ(progress.highestPosition, 6);
    EXPECT_FALSE(progress.Visible());
    EXPECT_EQ(progress.Position(), 0);
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(ConsoleFixture, DeletingATopicRemovesItsOwnAttachments) {
    const auto questionnaire = AddQuestionnaire("问卷", 1, 3);
    const auto kept = AddTopic(questionnaire, "留下");
    const auto removed = AddTopic(questionnaire, "删除");
    AddAttachment("Topic", "Topic_3_" + std::to_string(removed) + "_x.jpg");
    AddAttachment("Topic", "Topic_3_" + std::to_string(kept) + "_x.jpg");
    auto& form = Console();
    for (int i = 0; i < form.lstTopics->topLevelItemCount(); ++i) {
        if (form.lstTopics->topLevelItem(i)->text(5) == "删除") {
            form.lstTopics->topLevelItem(i)->setSelected(true);
        }
    }
    messages.AnswerNext(true);
    form.ac_TopicDelete->trigger();
    EXPECT_EQ(messages.LastText(), "删除上线问卷将同时删除所有相关数据，是否继续？");
    EXPECT_EQ(Column(*form.lstTopics, 5), std::vector<std::string>{"留下"});
    EXPECT_FALSE(AttachmentFileExists("Topic", "Topic_3_" + std::to_string(removed) + "_x.jpg"));
    EXPECT_TRUE(AttachmentFileExists("Topic", "Topic_3_" + std::to_string(kept) + "_x.jpg"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment"), 1);
    EXPECT_FALSE(progress.Visible());
}

}  // namespace

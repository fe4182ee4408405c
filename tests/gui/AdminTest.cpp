// The data administration windows: table browsers over the data module, the category tree and
// the user import, driven through their components with the dialogs answered by the fakes.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "admin/DmMain.h"
#include "admin/FrmAddUsers.h"
#include "admin/FrmDBBrowser.h"
#include "admin/FrmDBCategory.h"
#include "admin/ImportSheetEditor.h"
#include "core/PasswordHash.h"
#include "core/admin/UserImportValidator.h"
#include "tests/support/TestDatabase.h"
#include "ui/testing/FakeMessageBox.h"
#include "ui/testing/FakeProgressDialog.h"
#include "ui/testing/FakeSheetEditor.h"
#include "ui/testing/Find.h"

using core::admin::TDataSet;
using ui::testing::Find;

namespace {

// Fixture over a fresh test database: three questionnaires, three users (one name holding double
// quotes), three topics of questionnaire 1 of which topic 2 is inactive, two participants and two
// questions per questionnaire. The tests rely on browsers listing newest first, so row 0 holds the
// highest id.
class AdminTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& c = db.Db().Connection();
        // Questionnaire ids 1 to 3, all in category 1.
        for (int i = 1; i <= 3; ++i) {
            c.Execute("INSERT INTO Questionnaire (CategoryID, Title, CreateDate) VALUES (1, ?, '2020-01-01')",
                      {"问卷" + std::to_string(i)});
        }
        // Users alice, bob "b" and carol get ids 1 to 3; the quotes check that a search does not
        // break on them.
        for (const char* name : {"alice", "bob \"b\"", "carol"}) {
            c.Execute("INSERT INTO User (Username, Name, CreateDate, Permission) VALUES (?, 'n', '2020', 0)",
                      {std::string(name)});
        }
        // Topics 1 to 3: active, inactive, active, all on questionnaire 1.
        for (int active : {1, 0, 1}) {
            c.Execute(
                "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, "
                "Title, "
                "CreateDate, Active) VALUES (1, 1, 0, 0, 0, 'T', '2020', ?)",
                {std::int64_t{active}});
        }
        // Participants: alice in topic 1 (once), an anonymous one in topic 2.
        c.Execute("INSERT INTO JoinUser (TopicID, UserID) VALUES (1, 1), (2, 0)");
        // Two questions for each questionnaire, six in all, so a filter on one questionnaire shows
        // 2 rows.
        for (int q = 1; q <= 3; ++q) {
            for (int n = 0; n < 2; ++n) {
                c.Execute(
                    "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, "
                    "MaxChoiceCount, Title, SNo) VALUES (?, 1, 0, 0, 0, 'q', 1)",
                    {std::int64_t{q}});
            }
        }
        // The data module opens only after the rows exist; the log text explains a failure.
        ASSERT_TRUE(data.OpenData()) << db.LogText();
    }
    // Hands the database out through a function, the form TDataSetHost and TfrmDBCategory take.
    admin::TDatabaseSource Database() {
        return [this]() -> core::TSqliteDB& { return db.Db(); };
    }
    std::int64_t Count(const std::string& sql) { return db.Db().Connection().GetTableInt(sql); }
    // A browser without an import action, sharing the fixture's data module, message box and
    // progress fakes.
    std::unique_ptr<admin::TfrmDBBrowser> Browser(TDataSet dataSet) {
        return std::make_unique<admin::TfrmDBBrowser>(dataSet, data, messages, progress);
    }

    testsupport::TestDatabase db;
    ui::testing::TFakeMessageBox messages;
    ui::testing::TFakeProgressDialog progress;
    // Set by the data module's callback when a change leaves other lists out of date; the delete
    // tests check it.
    bool listsStale = false;
    // Declared after db, messages and listsStale so that they exist when it is built; the
    // attachment folder lies under the test folder.
    admin::TdmMain data{admin::TDataSetHost{Database(), db.Folder().Folder() + "Web/Attachment/",
                                            [this] { listsStale = true; }}};
};

}  // namespace

TEST_F(AdminTest, UserSearchFindsADoubleQuoteAndFetchAllListsEveryone) {
    auto browser = Browser(TDataSet::User);
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("用户资料"));
    // Spaces around the search text are dropped, and the double quote is matched as text.
    Find<QLineEdit>(browser.get(), "txtFind")->setText(QStringLiteral(" \"b\" "));
    Find<QAction>(browser.get(), "ac_Find")->trigger();
    ASSERT_EQ(browser->DataSet()->rowCount(), 1);
    EXPECT_EQ(browser->DataSet()->FieldText(0, "Username"), "bob \"b\"");
    // Fetch all clears the box and lists all three users, carol (id 3) first.
    Find<QAction>(browser.get(), "ac_FetchAll")->trigger();
    EXPECT_TRUE(Find<QLineEdit>(browser.get(), "txtFind")->text().isEmpty());
    EXPECT_EQ(browser->DataSet()->rowCount(), 3);
    EXPECT_EQ(browser->DataSet()->FieldText(0, "Username"), "carol");  // newest first
}

TEST_F(AdminTest, EachBrowserHasItsCaptionsAndOnlyAGivenImport) {
    struct Case {
        TDataSet dataSet;
        const char* title;
        const char* find;
        const char* fetchAll;
        const char* filter;  // nullptr: no filter action
    };
    const Case cases[] = {
        {TDataSet::User, "用户资料", "查找用户", "全部用户", nullptr},
        {TDataSet::JoinUser, "参加用户", "查找用户", "全部用户", "问卷过滤"},
        {TDataSet::UserEvaluation, "用户评价", "查找用户", "全部用户", nullptr},
        {TDataSet::Question, "问题管理", "查找问题", "全部问题", "问卷过滤"},
        {TDataSet::Questionnaire, "问卷原型", "查找问卷", "全部问卷", "问卷过滤"},
        {TDataSet::Topic, "问卷在线", "查找问卷", "全部问卷", "下线问卷"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        auto browser = Browser(testCase.dataSet);
        EXPECT_EQ(browser->windowTitle(), QString::fromUtf8(testCase.title));
        EXPECT_EQ(Find<QAction>(browser.get(), "ac_Find")->text(), QString::fromUtf8(testCase.find));
        EXPECT_EQ(Find<QAction>(browser.get(), "ac_FetchAll")->text(), QString::fromUtf8(testCase.fetchAll));
        auto* filter = browser->findChild<QAction*>(QStringLiteral("ac_Filter"));
        EXPECT_EQ(filter ? filter->text() : QString(), QString::fromUtf8(testCase.filter));
        // Browser() passes no import, so none of these browsers gets the action.
        EXPECT_EQ(browser->findChild<QAction*>(QStringLiteral("act_AddUsers")), nullptr);
    }
    // Given an import, "批量导入" opens it and the rows are read again after it.
    admin::TfrmDBBrowser users(TDataSet::User, data, messages, progress, [this] {
        db.Db().Connection().Execute("INSERT INTO User (Username, CreateDate) VALUES ('dave', '2020')");
    });
    auto* import = Find<QAction>(&users, "act_AddUsers");
    EXPECT_EQ(import->text(), QStringLiteral("批量导入"));
    import->trigger();
    // The import here only inserts dave; the set is read again after it, so dave, the newest, is
    // row 0 of 4.
    ASSERT_EQ(users.DataSet()->rowCount(), 4);
    EXPECT_EQ(users.DataSet()->FieldText(0, "Username"), "dave");
}

TEST_F(AdminTest, ParticipantSearchListsAnonymousOnEmptyBoxAndEachMatchOnce) {
    auto browser = Browser(TDataSet::JoinUser);
    // With an empty box the search lists only the anonymous participant (UserID 0), not alice.
    Find<QAction>(browser.get(), "ac_Find")->trigger();
    ASSERT_EQ(browser->DataSet()->rowCount(), 1);
    EXPECT_EQ(browser->DataSet()->FieldText(0, "UserID"), "0");
    // alice matches in two columns (Username, Name is 'n' for all): listed once.
    Find<QLineEdit>(browser.get(), "txtFind")->setText(QStringLiteral("alice"));
    Find<QAction>(browser.get(), "ac_Find")->trigger();
    EXPECT_EQ(browser->DataSet()->rowCount(), 1);
    Find<QAction>(browser.get(), "ac_FetchAll")->trigger();
    // Fetch all lists both participants.
    EXPECT_EQ(browser->DataSet()->rowCount(), 2);
}

TEST_F(AdminTest, TopicFilterToggleAlternatesInactiveAndActive) {
    auto browser = Browser(TDataSet::Topic);
    // The first trigger shows the inactive topics (topic 2 alone) and relabels the action; the
    // second shows the two active ones and restores the label; fetch all shows all three without
    // changing it.
    Find<QAction>(browser.get(), "ac_Filter")->trigger();
    EXPECT_EQ(browser->DataSet()->rowCount(), 1);
    EXPECT_EQ(Find<QAction>(browser.get(), "ac_Filter")->text(), QStringLiteral("上线问卷"));
    Find<QAction>(browser.get(), "ac_Filter")->trigger();
    EXPECT_EQ(browser->DataSet()->rowCount(), 2);
    EXPECT_EQ(Find<QAction>(browser.get(), "ac_Filter")->text(), QStringLiteral("下线问卷"));
    Find<QAction>(browser.get(), "ac_FetchAll")->trigger();
    EXPECT_EQ(browser->DataSet()->rowCount(), 3);
    EXPECT_EQ(Find<QAction>(browser.get(), "ac_Filter")->text(), QStringLiteral("下线问卷"));
}

TEST_F(AdminTest, DeleteAllOnAFilteredQuestionListDeletesOnlyThoseShown) {
    auto browser = Browser(TDataSet::Question);
    browser->SetCurrentRow(0);  // a question of questionnaire 3
    // The filter keeps the questionnaire of the current row, so 2 of the 6 questions show.
    Find<QAction>(browser.get(), "ac_Filter")->trigger();
    ASSERT_EQ(browser->DataSet()->rowCount(), 2);
    messages.AnswerNext(true);
    // One confirmation deletes only the rows shown: 6 - 2 = 4 remain, none of questionnaire 3,
    // with the progress run over 2 rows and hidden at the end.
    Find<QAction>(browser.get(), "ac_DeleteAll")->trigger();
    EXPECT_EQ(messages.LastText(), "确定删除全部记录？");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Question"), 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Question WHERE QuestionnaireID = 3"), 0);
    EXPECT_EQ(progress.Maximum(), 2);
    EXPECT_FALSE(progress.Visible());
}

TEST_F(AdminTest, DeleteAllQuestionnairesAsksForEachAndKeepsADeclinedOne) {
    auto browser = Browser(TDataSet::Questionnaire);
    // The first answer confirms deleting all; the next three answer one question per questionnaire
    // in list order 3, 2, 1, so questionnaire 2 is declined and is the only one left.
    for (bool yes : {true, true, false, true}) {
        messages.AnswerNext(yes);
    }
    Find<QAction>(browser.get(), "ac_DeleteAll")->trigger();
    const auto texts = messages.Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], "删除问卷【3】将同时删除所有相关数据，是否继续？");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 1);
    EXPECT_EQ(Count("SELECT QuestionnaireID FROM Questionnaire"), 2);
    // Deleting a questionnaire marks the other lists stale.
    EXPECT_TRUE(listsStale);
    EXPECT_EQ(browser->DataSet()->rowCount(), 1);
}

TEST_F(AdminTest, DeleteAllTopicsLeavesThoseWithParticipants) {
    auto browser = Browser(TDataSet::Topic);
    messages.AnswerNext(true);
    // Topics 1 and 2 have participants and stay; only topic 3 goes.
    Find<QAction>(browser.get(), "ac_DeleteAll")->trigger();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Topic"), 2);
}

TEST_F(AdminTest, NavigatorPostsThroughTheRulesAndStoresPasswordHashes) {
    auto browser = Browser(TDataSet::User);
    auto& users = *browser->DataSet();
    EXPECT_EQ(Find<QAction>(browser.get(), "nav_Delete")->toolTip(), QStringLiteral("删除"));
    // A new row gets its defaults at once: Permission 1 and a CreateDate of 19 characters, the
    // length of yyyy-mm-dd hh:nn:ss.
    Find<QAction>(browser.get(), "nav_Insert")->trigger();
    users.setData(users.index(0, users.FieldIndex("Username")), QStringLiteral("   "), Qt::EditRole);
    // A username of spaces only is refused by the rules with the message checked below.
    Find<QAction>(browser.get(), "nav_Post")->trigger();
    EXPECT_EQ(messages.LastText(), "用户名不能为空。");
    // The defaults stay in the refused record.
    EXPECT_EQ(users.FieldText(0, "Permission"), "1");
    EXPECT_EQ(users.FieldText(0, "CreateDate").size(), 19u);
    users.setData(users.index(0, users.FieldIndex("Username")), QStringLiteral("dave"), Qt::EditRole);
    users.setData(users.index(0, users.FieldIndex("Password")), QStringLiteral("s3cret"), Qt::EditRole);
    // Posting stores a hash of the password, which VerifyPassword accepts for the typed text.
    Find<QAction>(browser.get(), "nav_Post")->trigger();
    const std::string hash =
        db.Db().Connection().GetTableString("SELECT Password FROM User WHERE Username = 'dave'");
    EXPECT_TRUE(core::VerifyPassword("s3cret", hash));
    const QString shown =
        users.data(users.index(0, users.FieldIndex("Password")), Qt::DisplayRole).toString();
    EXPECT_EQ(shown, QStringLiteral("******")) << "neither the hash nor its length is shown";
}

// What another window, the service or another program wrote shows when the browser is shown again,
// with the current row kept; a tick in a row that was not current is stored when it is made.
TEST_F(AdminTest, ABrowserShowsTodaysRowsKeepsItsRowAndStoresATickAtOnce) {
    auto browser = Browser(TDataSet::Topic);
    browser->resize(1000, 500);
    browser->show();
    auto* grid = Find<QTableView>(browser.get(), "grdData");
    auto& topics = *browser->DataSet();
    ASSERT_EQ(topics.rowCount(), 3);
    browser->SetCurrentRow(1);
    const std::string current = topics.FieldText(1, "TopicID");

    // A row written behind the browser's back; hiding and showing the browser again rereads the
    // set.
    db.Db().Connection().Execute(
        "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
        "CreateDate, Active) VALUES (1, 2, 0, 0, 0, '新发布', '2020', 1)");
    browser->hide();
    browser->show();
    ASSERT_EQ(topics.rowCount(), 4) << "read again when shown";
    EXPECT_EQ(topics.FieldText(0, "Title"), "新发布");
    // The new topic takes row 0, so the kept topic moves from row 1 to row 2.
    EXPECT_EQ(topics.FieldText(browser->CurrentRow(), "TopicID"), current) << "the same row, moved down";

    // The MarkByHand box of a row that is not the current one, clicked once.
    const int row = 3;
    // Row 3 now holds topic 1, the oldest.
    ASSERT_NE(browser->CurrentRow(), row);
    const QModelIndex box = topics.index(row, topics.FieldIndex("MarkByHand"));
    grid->scrollTo(box);
    const QRect cell = grid->visualRect(box);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    const std::string ticked = topics.FieldText(row, "TopicID");
    EXPECT_EQ(Count("SELECT MarkByHand FROM Topic WHERE TopicID = " + ticked), 1) << "stored when made";
    Find<QAction>(browser.get(), "nav_Refresh")->trigger();
    EXPECT_EQ(Count("SELECT MarkByHand FROM Topic WHERE TopicID = " + ticked), 1);
    EXPECT_EQ(topics.data(topics.index(row, topics.FieldIndex("MarkByHand")), Qt::CheckStateRole).toInt(),
              Qt::Checked);

    // A new row is not thrown away by a reread without a question.
    Find<QAction>(browser.get(), "nav_Insert")->trigger();
    topics.setData(topics.index(0, topics.FieldIndex("Title")), QStringLiteral("未存"), Qt::EditRole);
    // No to the question discards the unsaved new row, so the reread shows the 4 stored topics and
    // nothing titled 未存 reaches the table.
    messages.AnswerNext(false);
    Find<QAction>(browser.get(), "nav_Refresh")->trigger();
    EXPECT_EQ(messages.LastText(), "当前记录的修改还没有保存，是否保存？（否：放弃修改）");
    EXPECT_EQ(topics.rowCount(), 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Topic WHERE Title = '未存'"), 0);
}

// The topic browser's times pass the topic editor's check, with its messages.
TEST_F(AdminTest, TopicTimesTypedInTheBrowserPassTheTopicEditorsCheck) {
    auto browser = Browser(TDataSet::Topic);
    auto& topics = *browser->DataSet();
    const std::string id = topics.FieldText(0, "TopicID");
    const auto type = [&](const char* field, const QString& text) {
        topics.setData(topics.index(0, topics.FieldIndex(field)), text, Qt::EditRole);
    };
    const auto stored = [&](const char* field) {
        return db.Db().Connection().GetTableString(std::string("SELECT IFNULL(") + field +
                                                   ", '') FROM Topic WHERE TopicID = " + id);
    };
    // Text that is not a time is refused with a message and nothing is stored.
    type("EndDate", QStringLiteral("明天下午"));
    EXPECT_EQ(messages.LastText(), "结束时间“明天下午”不是有效的时间（yyyy-mm-dd hh:nn:ss）");
    EXPECT_EQ(stored("EndDate"), "");
    // Spaces are trimmed and a date alone gets midnight.
    type("EndDate", QStringLiteral(" 2030-05-01 "));
    EXPECT_EQ(stored("EndDate"), "2030-05-01 00:00:00") << "stored in the editor's form";
    // A start after the stored end, 2030-05-01, is refused, leaving StartDate empty.
    type("StartDate", QStringLiteral("2030-06-01 08:00:00"));
    EXPECT_EQ(messages.LastText(), "结束时间必须晚于开始时间");
    EXPECT_EQ(stored("StartDate"), "");
    type("StartDate", QStringLiteral("2030-04-01 08:00:00"));
    EXPECT_EQ(stored("StartDate"), "2030-04-01 08:00:00");
    // Each accepted change was stored at once, so the row is not left modified.
    EXPECT_FALSE(topics.IsModified(0));
}

// 查找 finds Chinese text in every searched column and through the user of a participant.
TEST_F(AdminTest, FindMatchesChineseTextAsThePagedListsDo) {
    // User 4 with text in Username, Name and Unit, joined to topic 3 so that a participant search
    // reaches it through the user.
    db.Db().Connection().Execute(
        "INSERT INTO User (Username, Name, Unit, CreateDate, Permission) VALUES ('写得好', '张三', "
        "'第一中学', '2020', 0)");
    db.Db().Connection().Execute("INSERT INTO JoinUser (TopicID, UserID) VALUES (3, last_insert_rowid())");
    db.Db().Connection().Execute("UPDATE Topic SET Title = '期末测验（数学）' WHERE TopicID = 2");
    struct Case {
        TDataSet dataSet;
        const char* search;
        std::vector<std::string> found;  // the first column asked for, in the browser's order
        const char* field;
    };
    // 写_好 finding 写得好 shows _ taken as any one character; 好写 finds nothing since the text must
    // appear in that order; the participant case finds topic 3 through the user's Name.
    const Case cases[] = {
        {TDataSet::User, "好", {"写得好"}, "Username"},   {TDataSet::User, "写得", {"写得好"}, "Username"},
        {TDataSet::User, "中学", {"写得好"}, "Username"}, {TDataSet::User, "写_好", {"写得好"}, "Username"},
        {TDataSet::User, "好写", {}, "Username"},         {TDataSet::JoinUser, "张三", {"3"}, "TopicID"},
        {TDataSet::Topic, "数学", {"2"}, "TopicID"},      {TDataSet::Topic, "（数", {"2"}, "TopicID"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.search);
        auto browser = Browser(testCase.dataSet);
        Find<QLineEdit>(browser.get(), "txtFind")->setText(QString::fromUtf8(testCase.search));
        Find<QAction>(browser.get(), "ac_Find")->trigger();
        std::vector<std::string> found;
        for (int row = 0; row < browser->DataSet()->rowCount(); ++row) {
            found.push_back(browser->DataSet()->FieldText(row, testCase.field));
        }
        EXPECT_EQ(found, testCase.found);
        // No search raised a message.
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(AdminTest, PasswordCellEditedInTheGridKeepsOrReplacesThePassword) {
    const std::string oldHash = core::HashPassword("old-secret");
    // Every user gets the same known hash so the stored value can be compared before and after
    // each edit.
    db.Db().Connection().Execute("UPDATE User SET Password = ?", {oldHash});
    auto browser = Browser(TDataSet::User);
    browser->show();
    auto& users = *browser->DataSet();
    users.Refresh();
    const QModelIndex cell = users.index(0, users.FieldIndex("Password"));
    const std::string key = users.FieldText(0, "UserID");
    const auto stored = [&] {
        return db.Db().Connection().GetTableString("SELECT Password FROM User WHERE UserID = ?", {key});
    };
    // Typed into the grid's own editor, then Enter, then the navigator's post.
    const auto typeAndPost = [&](const QString& typed) {
        Find<QTableView>(browser.get(), "grdData")->setCurrentIndex(cell);
        Find<QTableView>(browser.get(), "grdData")->edit(cell);
        auto* editor = Find<QTableView>(browser.get(), "grdData")->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->text().isEmpty()) << "the hash is never offered for editing";
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes the editor through a queued call.
        QCoreApplication::processEvents();
        // Deletes the closed editor now, so the next call's findChild cannot return it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Find<QAction>(browser.get(), "nav_Post")->trigger();
    };
    typeAndPost(QString());
    EXPECT_EQ(stored(), oldHash) << "an empty edit keeps the password";
    EXPECT_EQ(users.data(cell, Qt::DisplayRole).toString(), QStringLiteral("******"));
    typeAndPost(QStringLiteral("abc"));
    // abc is under the six-character minimum and is refused, the old hash kept.
    EXPECT_EQ(messages.LastText(), "密码至少需要 6 个字符。");
    EXPECT_EQ(stored(), oldHash);
    // 新密码123 is six characters, enough for the minimum, and replaces the hash.
    typeAndPost(QStringLiteral("新密码123"));
    EXPECT_TRUE(core::VerifyPassword("新密码123", stored()));
}

TEST_F(AdminTest, NavigatorDeleteAsksAndRefusesATopicWithParticipants) {
    auto browser = Browser(TDataSet::Topic);
    browser->SetCurrentRow(2);  // topic 1, with alice
    // Confirming is not enough: the delete is refused because alice takes part in topic 1, and the
    // count stays 3.
    messages.AnswerNext(true);
    Find<QAction>(browser.get(), "nav_Delete")->trigger();
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"确定删除？", "请先删除该问卷下的参加用户及其评价。"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Topic"), 3);
    // Row 0 is topic 3, with no participants; it is deleted and the lists marked stale.
    browser->SetCurrentRow(0);
    messages.AnswerNext(true);
    Find<QAction>(browser.get(), "nav_Delete")->trigger();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Topic"), 2);
    EXPECT_TRUE(listsStale);
}

TEST_F(AdminTest, BrowsersShowTheListedColumnsInOrder) {
    auto users = Browser(TDataSet::User);
    QHeaderView* header = Find<QTableView>(users.get(), "grdData")->horizontalHeader();
    auto& model = *users->DataSet();
    // Visual positions follow the browser's column list, not the table's order; a column outside
    // the list is hidden.
    EXPECT_EQ(header->visualIndex(model.FieldIndex("UserID")), 0);
    EXPECT_EQ(header->visualIndex(model.FieldIndex("Password")), 2);
    EXPECT_EQ(header->visualIndex(model.FieldIndex("Nickname")), 4);
    EXPECT_EQ(header->visualIndex(model.FieldIndex("CreateDate")), 17);
    EXPECT_TRUE(header->isSectionHidden(model.FieldIndex("Permission"))) << "not in the browser's list";
    // The layout survives the data set being read again (a search, maintenance).
    Find<QAction>(users.get(), "ac_FetchAll")->trigger();
    EXPECT_EQ(header->visualIndex(model.FieldIndex("Nickname")), 4);
    EXPECT_TRUE(header->isSectionHidden(model.FieldIndex("Permission")));
}

TEST_F(AdminTest, LookupColumnsOfferTheirListAndWriteTheChosenKey) {
    // Participants: the topic list; the evaluation's participant list holds only complete rows.
    auto participants = Browser(TDataSet::JoinUser);
    auto& model = *participants->DataSet();
    const QModelIndex topic = model.index(0, model.FieldIndex("TopicID"));
    QAbstractItemDelegate* delegate =
        Find<QTableView>(participants.get(), "grdData")->itemDelegateForIndex(topic);
    // Each editor belongs to its grid's viewport.
    auto* combo = qobject_cast<QComboBox*>(
        delegate->createEditor(Find<QTableView>(participants.get(), "grdData")->viewport(), {}, topic));
    ASSERT_NE(combo, nullptr);
    // The list can only be picked from, not typed into; it holds the three topics with the title
    // as second column.
    EXPECT_FALSE(combo->isEditable());
    ASSERT_EQ(combo->model()->rowCount(), 3);
    EXPECT_EQ(combo->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("标题"));
    delegate->setEditorData(combo, topic);
    EXPECT_EQ(combo->currentText(), model.data(topic, Qt::EditRole).toString());
    combo->setCurrentIndex(combo->findText(QStringLiteral("3")));
    // The TopicID column takes the picked key, 3, and the database row holds it too.
    delegate->setModelData(combo, &model, topic);
    EXPECT_EQ(model.FieldText(0, "TopicID"), "3");
    EXPECT_FALSE(model.IsModified(0)) << "stored as soon as it was picked";
    EXPECT_EQ(Count("SELECT TopicID FROM JoinUser WHERE JoinUserID = " + model.FieldText(0, "JoinUserID")),
              3);

    auto evaluations = Browser(TDataSet::UserEvaluation);
    auto& evaluationModel = *evaluations->DataSet();
    // A new evaluation row gives a JoinUserID cell to open the editor on.
    Find<QAction>(evaluations.get(), "nav_Insert")->trigger();
    const QModelIndex joinUser = evaluationModel.index(0, evaluationModel.FieldIndex("JoinUserID"));
    delegate = Find<QTableView>(evaluations.get(), "grdData")->itemDelegateForIndex(joinUser);
    combo = qobject_cast<QComboBox*>(
        delegate->createEditor(Find<QTableView>(evaluations.get(), "grdData")->viewport(), {}, joinUser));
    ASSERT_NE(combo, nullptr);
    // The anonymous participant has no user row: not offered.
    ASSERT_EQ(combo->model()->rowCount(), 1);
    // Columns 0, 2 and 4 of the one offered row: the participant id, alice and the title of topic
    // 1's questionnaire.
    const std::vector<QString> row = {combo->model()->index(0, 0).data().toString(),
                                      combo->model()->index(0, 2).data().toString(),
                                      combo->model()->index(0, 4).data().toString()};
    EXPECT_EQ(row, (std::vector<QString>{"1", "alice", QStringLiteral("问卷1")}));
    // Other columns keep the plain editor.
    EXPECT_EQ(Find<QTableView>(evaluations.get(), "grdData")
                  ->itemDelegateForIndex(evaluationModel.index(0, evaluationModel.FieldIndex("Score"))),
              Find<QTableView>(evaluations.get(), "grdData")->itemDelegate());
}

TEST_F(AdminTest, LookupListOpensWithItsHeaderRowOnScreen) {
    // 43 topics make the lookup list longer than fits, so it has to scroll.
    for (int i = 0; i < 40; ++i) {
        db.Db().Connection().Execute(
            "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
            "CreateDate, Active) VALUES (1, 1, 0, 0, 0, 'T', '2020', 1)");
    }
    auto participants = Browser(TDataSet::JoinUser);
    // Low on the screen: the list opens above the cell.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    participants->setGeometry(screen.left(), screen.bottom() - 250, 700, 240);
    participants->show();
    auto& model = *participants->DataSet();
    model.Refresh();
    const QModelIndex topic = model.index(0, model.FieldIndex("TopicID"));
    Find<QTableView>(participants.get(), "grdData")->setCurrentIndex(topic);
    Find<QTableView>(participants.get(), "grdData")->edit(topic);
    auto* combo = Find<QTableView>(participants.get(), "grdData")->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    // A row far down the list is the current one.
    combo->setCurrentIndex(combo->count() - 1);
    combo->showPopup();
    // Lets the popup finish its placement before its geometry is read.
    QCoreApplication::processEvents();
    auto* view = qobject_cast<QTableView*>(combo->view());
    ASSERT_NE(view, nullptr);
    QHeaderView* header = view->horizontalHeader();
    ASSERT_TRUE(header->isVisible());
    const QRect headerOnScreen(header->mapToGlobal(QPoint()), header->size());
    const QRect popup = view->window()->geometry();
    EXPECT_TRUE(screen.contains(headerOnScreen));
    EXPECT_TRUE(popup.contains(headerOnScreen));
    // Every caption whole, and the cell itself not covered.
    for (int column = 0; column < header->count(); ++column) {
        // No caption is cut: each section is at least as wide as its size hint.
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
    }
    EXPECT_FALSE(popup.intersects(QRect(combo->mapToGlobal(QPoint()), combo->size())));
    // The current row is still in sight.
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));
    combo->hidePopup();
}

TEST_F(AdminTest, GridReadsAHundredRowsAtATime) {
    for (int i = 0; i < 250; ++i) {
        db.Db().Connection().Execute("INSERT INTO User (Username, CreateDate) VALUES (?, '2020')",
                                     {"u" + std::to_string(i)});
    }
    auto& users = data.DataSet(TDataSet::User);
    users.Refresh();
    EXPECT_EQ(users.rowCount(), 100);
    // 250 added plus the fixture's 3 users make 253; Refresh reads 100, fetchMore another 100,
    // while AllKeys already covers every row, read or not.
    EXPECT_EQ(users.TotalRowCount(), 253);
    users.fetchMore({});
    EXPECT_EQ(users.rowCount(), 200);
    EXPECT_EQ(users.AllKeys().size(), 253u);
}

TEST_F(AdminTest, CategoryWindowAddsBelowAndRefusesAtTheTop) {
    bool changed = false;
    std::vector<bool> mainEnabled;
    // The callbacks record a change and each switch of the main window; the refused add and the
    // child add below each switch it off then on, giving false, true twice.
    admin::TfrmDBCategory window(
        Database(), messages, [&] { changed = true; }, [&](bool enabled) { mainEnabled.push_back(enabled); });
    window.BuildTree();
    // The test database starts with two top-level categories, 测试 and 调查.
    ASSERT_EQ(Find<QTreeWidget>(&window, "tvCategory")->topLevelItemCount(), 2);
    Find<QLineEdit>(&window, "txtCategory")->setText(QStringLiteral("调查"));
    // 调查 already exists at the top, so the add is refused and the box emptied.
    Find<QAction>(&window, "ac_AddAsTop")->trigger();
    EXPECT_EQ(messages.LastText(), "已存在同级类别名称【调查】");
    EXPECT_TRUE(Find<QLineEdit>(&window, "txtCategory")->text().isEmpty());
    auto* test =
        Find<QTreeWidget>(&window, "tvCategory")->findItems(QStringLiteral("测试"), Qt::MatchExactly).front();
    Find<QTreeWidget>(&window, "tvCategory")->setCurrentItem(test);
    // Selecting a category copies its name into the box.
    EXPECT_EQ(Find<QLineEdit>(&window, "txtCategory")->text(), QStringLiteral("测试"));
    Find<QLineEdit>(&window, "txtCategory")->setText(QStringLiteral("调查"));
    // Added as a child of 测试; afterwards the parent is expanded and nothing is selected.
    Find<QAction>(&window, "ac_AddAsChild")->trigger();
    EXPECT_TRUE(changed);
    test =
        Find<QTreeWidget>(&window, "tvCategory")->findItems(QStringLiteral("测试"), Qt::MatchExactly).front();
    ASSERT_EQ(test->childCount(), 1);
    EXPECT_TRUE(test->isExpanded());
    EXPECT_EQ(Find<QTreeWidget>(&window, "tvCategory")->currentItem(), nullptr);
    // Each change runs with the main window off, and leaves it on.
    EXPECT_EQ(mainEnabled, (std::vector<bool>{false, true, false, true}));
}

// 移动到… moves the selected category under the chosen one; a drop onto a row does the same, and a
// drop under itself is refused with the reason.
TEST_F(AdminTest, CategoryMovesByTheMoveActionAndByDragAndDrop) {
    bool changed = false;
    admin::TfrmDBCategory window(
        Database(), messages, [&] { changed = true; }, [](bool) {});
    window.resize(600, 400);
    window.show();
    window.BuildTree();
    auto* tree = Find<QTreeWidget>(&window, "tvCategory");
    const auto item = [&](const char* name) {
        return tree->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive).front();
    };
    auto* target = Find<QComboBox>(&window, "selMoveTarget");
    // The move target list starts with the top-level entry.
    EXPECT_EQ(target->itemText(0), QStringLiteral("（首级）"));
    tree->setCurrentItem(item("测试"));
    target->setCurrentIndex(target->findText(QStringLiteral("调查")));
    // Moves 测试 under 调查.
    Find<QAction>(&window, "ac_Move")->trigger();
    EXPECT_TRUE(changed);
    ASSERT_NE(item("测试")->parent(), nullptr);
    EXPECT_EQ(item("测试")->parent()->text(0), QStringLiteral("调查"));

    // Dragged back to the top: dropped onto nothing.
    tree->setCurrentItem(item("测试"));
    // What a drag of the current row delivers: the row's data entering the list, then the drop.
    const auto drop = [&](const QPoint& at) {
        // mimeData returns a new object the caller owns; unique_ptr frees it after both events,
        // which only borrow it.
        std::unique_ptr<QMimeData> mime(tree->model()->mimeData({tree->currentIndex()}));
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QDropEvent event(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    };
    // 5 pixels above the viewport's bottom lies below the last row, on no item, which moves the
    // category to the top level.
    drop(QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 5));
    EXPECT_EQ(item("测试")->parent(), nullptr);
    // 调查 dropped onto 测试's row after 测试 went under 调查 again: refused.
    tree->setCurrentItem(item("测试"));
    target->setCurrentIndex(target->findText(QStringLiteral("调查")));
    Find<QAction>(&window, "ac_Move")->trigger();
    tree->setCurrentItem(item("调查"));
    // 测试 is under 调查 again, so dropping 调查 onto 测试 would put it under its own child: refused with
    // the message, and 调查 stays at the top.
    drop(tree->visualItemRect(item("测试")).center());
    EXPECT_EQ(messages.LastText(), "不能移到它自己或它的下级类别之下。");
    EXPECT_EQ(item("调查")->parent(), nullptr);
}

TEST_F(AdminTest, ImportWindowMarksFaultsAndClearsOldMarksOnTheNextCheck) {
    std::vector<std::string> header(core::admin::UserImportHeaders.begin(),
                                    core::admin::UserImportHeaders.end());
    // Rows after the header: alice exists already; new1 has a bad sex and an impossible date
    // (February 30); new2's name is markup and its date uses slashes, both accepted.
    core::admin::TImportSheet sheet = {header,
                                       {"alice", "secret", "", "男"},
                                       {"new1", "secret", "", "x", "", "", "", "", "1990-02-30"},
                                       {"<b>new2</b>", "secret", "", "女", "", "", "", "", "1990/2/3"}};
    admin::TfrmAddUsers window(db.Db(), messages, progress,
                               [&](const core::admin::TImportSheet&) { return sheet; });
    // Nothing to import until btnEdit loads the sheet the callback returns.
    EXPECT_FALSE(Find<QToolButton>(&window, "btnAddUsers")->isEnabled());
    Find<QToolButton>(&window, "btnEdit")->click();
    ASSERT_TRUE(Find<QToolButton>(&window, "btnAddUsers")->isEnabled());
    Find<QToolButton>(&window, "btnAddUsers")->click();
    // Faults are named by sheet cell, column letter and 1-based row, and marked red at the 0-based
    // grid column and row: A2 is (0, 1), D3 is (3, 2), I3 is (8, 2).
    EXPECT_EQ(messages.LastText(), "A2:用户已存在\nD3:性别有误\nI3:出生日期有误");
    EXPECT_TRUE(window.IsRed(0, 1) && window.IsRed(3, 2) && window.IsRed(8, 2));
    // Each fault is fixed in the grid; an emptied birth date passes.
    Find<QTableWidget>(&window, "grdSheet")->item(1, 0)->setText(QStringLiteral("alice2"));
    Find<QTableWidget>(&window, "grdSheet")->item(2, 3)->setText(QStringLiteral("女"));
    Find<QTableWidget>(&window, "grdSheet")->item(2, 8)->setText(QString());
    Find<QToolButton>(&window, "btnAddUsers")->click();
    // The next check clears the old marks before importing.
    EXPECT_FALSE(window.IsRed(0, 1) || window.IsRed(3, 2) || window.IsRed(8, 2));
    EXPECT_EQ(messages.LastText(), "用户导入成功。");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // All three rows went in, alice renamed to alice2.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM User WHERE Username IN ('alice2', 'new1', '<b>new2</b>')"), 3);
}

TEST_F(AdminTest, DataEditOpensTheSheetEditorOnTheImportSheetAndKeepsItOnCancel) {
    ui::testing::TFakeSheetEditor sheets;
    QWidget anchor;
    anchor.setGeometry(40, 50, 800, 600);
    // ImportSheetEditor joins the fake sheet editor to the window, opening it over anchor.
    admin::TfrmAddUsers window(db.Db(), messages, progress, admin::ImportSheetEditor(sheets, anchor));
    // Before anything is loaded the grid shows the header row a sheet starts with, and nothing to import.
    auto* grid = Find<QTableWidget>(&window, "grdSheet");
    // 14 columns, one per import header, from 用户名 to 个人说明.
    ASSERT_EQ(grid->rowCount(), 1);
    ASSERT_EQ(grid->columnCount(), 14);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("用户名"));
    EXPECT_EQ(grid->item(0, 13)->text(), QStringLiteral("个人说明"));
    EXPECT_FALSE(Find<QToolButton>(&window, "btnAddUsers")->isEnabled());
    // A phone number as typed must reach the grid unchanged.
    const core::Sheet typed({{"用户名", "密码"}, {"new1", "13800138000"}});
    sheets.AnswerNext([&](const ui::SheetEditorRequest& opened) {
        EXPECT_EQ(opened.sheet.Cell(0, 1), "密码") << "the editor starts from the header row";
        return typed;
    });
    Find<QToolButton>(&window, "btnEdit")->click();
    ASSERT_EQ(Find<QTableWidget>(&window, "grdSheet")->rowCount(), 2);
    EXPECT_EQ(Find<QTableWidget>(&window, "grdSheet")->item(1, 1)->text(), QStringLiteral("13800138000"));
    EXPECT_TRUE(Find<QToolButton>(&window, "btnAddUsers")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>(&window, "btnClear")->isEnabled());
    // The editor opens on the sheet as the grid holds it, over the anchor, numbers kept as text.
    Find<QTableWidget>(&window, "grdSheet")->item(1, 0)->setText(QStringLiteral("changed"));
    // Nothing is queued for this second opening.
    Find<QToolButton>(&window, "btnEdit")->click();
    ASSERT_EQ(sheets.requests.size(), 2u);
    const auto& request = sheets.requests.back();
    EXPECT_EQ(request.sheet.Cell(1, 0), "changed");
    // The editor is asked to treat numbers as text ('@'), so long digit strings stay as typed.
    EXPECT_EQ(request.format.textNumberFormat, "@");
    ASSERT_TRUE(request.placement.has_value());
    // The placement takes the anchor's frame width, its window border included.
    EXPECT_EQ(request.placement->width, anchor.frameGeometry().width());
    // That second call was cancelled: the grid keeps what it had.
    EXPECT_EQ(Find<QTableWidget>(&window, "grdSheet")->item(1, 0)->text(), QStringLiteral("changed"));
    EXPECT_EQ(Find<QTableWidget>(&window, "grdSheet")->rowCount(), 2);
}

// The record set of the table browsers over a real database: paging, search, filters, posting,
// cancelling and deleting, and the outcomes the windows show.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/ListQuery.h"
#include "core/PasswordHash.h"
#include "core/admin/RecordSet.h"
#include "tests/support/TestDatabase.h"

using core::admin::TDataSet;
using core::admin::TRecordSet;

namespace {

// Each test opens record sets over its own TestDatabase and counts the stale-list callback in
// staleMarks.
class RecordSetTest : public ::testing::Test {
protected:
    std::int64_t Count(const std::string& sql) { return db.Db().Connection().GetTableInt(sql); }
    void Exec(const std::string& sql, const core::SqlParams& params = {}) {
        db.Db().Connection().Execute(sql, params);
    }
    // Usernames run u0 to u<count-1> in insertion order, so the highest number is the newest row
    // and is listed first.
    void AddUsers(int count) {
        for (int i = 0; i < count; ++i) {
            Exec("INSERT INTO User (Username, CreateDate) VALUES (?, '2020')", {"u" + std::to_string(i)});
        }
    }
    std::int64_t AddQuestionnaire() {
        Exec("INSERT INTO Questionnaire (CategoryID, Title, CreateDate) VALUES (1, 'Q', '2020-01-01')");
        return db.Db().Connection().LastInsertRowId();
    }
    // Both parameters are bound as 64-bit integers; the new TopicID is returned.
    std::int64_t AddTopic(std::int64_t questionnaire, int active) {
        Exec(
            "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
            "CreateDate, Active) VALUES (1, ?, 0, 0, 0, 'T', '2020', ?)",
            {questionnaire, std::int64_t{active}});
        return db.Db().Connection().LastInsertRowId();
    }
    // The record set receives a getter for the database, the attachment root and a callback that
    // only counts in staleMarks; Open reads the first page before the set is returned.
    TRecordSet Open(TDataSet dataSet) {
        TRecordSet records({[this]() -> core::TSqliteDB& { return db.Db(); },
                            db.Folder().Folder() + "Web/Attachment/", [this] { ++staleMarks; }},
                           dataSet);
        records.Open();
        return records;
    }
    // Builds a confirmation that gives the same answer to every question and, when asked is not
    // null, records each question in order.
    static core::admin::TConfirm Answer(bool yes, std::vector<std::string>* asked = nullptr) {
        return [yes, asked](const std::string& question) {
            if (asked) {
                asked->push_back(question);
            }
            return yes;
        };
    }

    testsupport::TestDatabase db;
    int staleMarks = 0;
};

}  // namespace

// The SQL function the browsers search with is LikeContains over the stored (GBK) text.
TEST_F(RecordSetTest, ContainsInSqlMatchesChineseAsLikeContainsDoes) {
    struct Case {
        const char* text;
        const char* search;
        bool found;
    };
    // _ and % keep their LIKE meaning inside the search, ASCII compares without case, a full-width
    // bracket is found, and nothing is found in empty text.
    const Case cases[] = {{"写得好", "好", true},       {"写得好", "写得", true}, {"写得好", "好写", false},
                          {"写得好", "写_", true},      {"写得好", "%好", true},  {"Alice", "LIC", true},
                          {"期末（数学）", "（", true}, {"", "a", false}};
    // The text is spliced into the SQL as a literal, so the case texts hold no quote, while the
    // search is bound as a parameter in the way the browsers bind ?1.
    for (const Case& c : cases) {
        EXPECT_EQ(db.Db().Connection().GetTableInt(std::string("SELECT Contains('") + c.text + "', ?)",
                                                   {std::string(c.search)}) == 1,
                  c.found)
            << c.text << " / " << c.search;
        EXPECT_EQ(core::LikeContains(c.text, c.search), c.found) << c.text << " / " << c.search;
    }
    // The function also accepts NULL as its text and gives 0.
    EXPECT_EQ(db.Db().Connection().GetTableInt("SELECT Contains(NULL, '好')"), 0);
}

// Every grid of 后台管理 lists its columns with Chinese titles (the few names that are the same in
// Chinese excepted).
TEST(TableDefinitions, EveryGridTitlesItsColumnsInChinese) {
    // These ASCII titles are allowed as they are; any other title must hold at least one byte of
    // 0x80 or above, which every UTF-8 encoded Chinese character has.
    const std::set<std::string> sameInChinese = {"ID", "QQ", "MSN", "EMail", "IP"};
    for (const auto& definition : core::admin::Definitions()) {
        EXPECT_FALSE(definition.columns.empty()) << definition.table;
        for (const auto& column : definition.columns) {
            const bool chinese = std::any_of(column.title.begin(), column.title.end(),
                                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            EXPECT_TRUE(chinese || sameInChinese.count(column.title) > 0)
                << definition.table << "." << column.field << ": " << column.title;
        }
    }
}

TEST(TableDefinitions, EachDataSetHasItsRowAndEveryBrowserASearch) {
    // Casting each index below DataSetCount relies on the enum running without gaps from 0, and
    // each Definition must name the data set it describes.
    for (std::size_t i = 0; i < core::admin::DataSetCount; ++i) {
        const auto dataSet = static_cast<TDataSet>(i);
        const auto& definition = core::admin::Definition(dataSet);
        EXPECT_EQ(definition.dataSet, dataSet) << definition.table;
        EXPECT_FALSE(definition.title.empty()) << definition.table;
        if (definition.browser.shown) {
            // A shown browser's search query must pass ?1 as the last argument of a function such
            // as Contains, and must not use LIKE.
            EXPECT_NE(core::admin::SearchQuery(dataSet).find(", ?1)"), std::string::npos) << definition.table;
            EXPECT_EQ(core::admin::SearchQuery(dataSet).find("LIKE"), std::string::npos)
                << definition.table << ": LIKE reads the stored GBK bytes as UTF-8";
        }
    }
}

// With 250 users and pages of 100, row 0 is u249. After deleting it and dropping the row locally,
// 99 rows remain, u248 to u150, so the next page must start at u149, not u148: 99 + 100 = 199
// rows, with u149 at row 99. The last page adds u49 to u0, 50 rows, for 249.
TEST_F(RecordSetTest, ReadsAHundredRowsAtATimeAndADeletionDoesNotSkipARow) {
    AddUsers(250);
    auto users = Open(TDataSet::User);
    EXPECT_EQ(users.RowCount(), 100);
    EXPECT_EQ(users.FieldText(0, "Username"), "u249");  // newest first
    EXPECT_EQ(users.TotalRowCount(), 250);
    EXPECT_EQ(users.AllKeys().size(), 250u);
    ASSERT_TRUE(users.Delete(0, Answer(true)).done);
    users.RemoveRow(0);
    users.AddPage(users.ReadNextPage());
    ASSERT_EQ(users.RowCount(), 199);
    EXPECT_EQ(users.FieldText(99, "Username"), "u149") << "the first row of the next page";
    users.AddPage(users.ReadNextPage());
    EXPECT_EQ(users.RowCount(), 249);
    EXPECT_FALSE(users.CanReadMore());
    // The small tables are read whole.
    EXPECT_FALSE(Open(TDataSet::TopicType).CanReadMore());
}

// Users 7 alice and 8 bob_; participations 1 of alice, 2 anonymous with UserID 0, and 3 of bob;
// evaluations 1 and 2 belong to participations 1 and 3, so searching bob among evaluations finds
// key 2 through participation 3.
TEST_F(RecordSetTest, SearchFollowsReferencesAndAnEmptyBoxListsWhatTheTableSays) {
    Exec("INSERT INTO User (UserID, Username, Name, CreateDate) VALUES (7, 'alice', 'alice a', '2020')");
    Exec("INSERT INTO User (UserID, Username, CreateDate) VALUES (8, 'bob_', '2020')");
    const auto topic = AddTopic(AddQuestionnaire(), 1);
    Exec("INSERT INTO JoinUser (JoinUserID, TopicID, UserID) VALUES (1, ?, 7), (2, ?, 0), (3, ?, 8)",
         {topic, topic, topic});
    Exec("INSERT INTO UserEvaluation (JoinUserID, Score, CreateDate) VALUES (1, 5, '2020'), (3, 6, '2020')");
    struct Case {
        TDataSet dataSet;
        std::string text;
        std::vector<std::string> keys;  // the listed keys, newest first
    };
    const std::vector<Case> cases = {
        {TDataSet::User, " alice ", {"7"}},  // two columns match: listed once
        {TDataSet::User, "b_b", {"8"}},      // _ is LIKE's wildcard of one character
        {TDataSet::User, "", {"8", "7"}},         {TDataSet::JoinUser, "alice", {"1"}},
        {TDataSet::JoinUser, "", {"2"}},  // the anonymous participants
        {TDataSet::UserEvaluation, "bob", {"2"}},
    };
    for (const auto& testCase : cases) {
        auto records = Open(testCase.dataSet);
        records.Search(testCase.text);
        std::vector<std::string> keys;
        // Keys are collected in list order, so the expectations also check newest first.
        for (int row = 0; row < records.RowCount(); ++row) {
            keys.push_back(records.FieldText(row, records.Definition().key));
        }
        EXPECT_EQ(keys, testCase.keys) << records.Definition().table << " '" << testCase.text << "'";
    }
}

// Topics are added with Active 1, 0, 1. Each toggle returns the label the action takes next: 下线问卷
// leaves the one topic with Active 0, and 上线问卷 leaves the two with Active 1.
TEST_F(RecordSetTest, FilterActionsToggleOrKeepTheCurrentRowsValue) {
    const auto questionnaire = AddQuestionnaire();
    for (int active : {1, 0, 1}) {
        AddTopic(questionnaire, active);
    }
    auto topics = Open(TDataSet::Topic);
    EXPECT_EQ(topics.ApplyFilterAction(0, "下线问卷"), "上线问卷");
    EXPECT_EQ(topics.RowCount(), 1);
    EXPECT_EQ(topics.ApplyFilterAction(0, "上线问卷"), "下线问卷");
    EXPECT_EQ(topics.RowCount(), 2);
    topics.SetDefaultQuery();
    EXPECT_FALSE(topics.Filtered());
    EXPECT_EQ(topics.RowCount(), 3);

    const auto other = AddQuestionnaire();
    Exec(
        "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
        "Title, "
        "SNo) VALUES (?, 1, 0, 0, 0, 'a', 1), (?, 1, 0, 0, 0, 'b', 1)",
        {questionnaire, other});
    auto questions = Open(TDataSet::Question);
    // Rows are newest first, so row 1 is question a of the first questionnaire; this filter keeps
    // its label and lists only that questionnaire's question.
    EXPECT_EQ(questions.ApplyFilterAction(1, "问卷过滤"), "问卷过滤");
    ASSERT_EQ(questions.RowCount(), 1);
    EXPECT_EQ(questions.FieldText(0, "Title"), "a");
    // No current row: nothing to filter by, the rows stay.
    questions.ClearFilter();
    questions.ApplyFilterAction(-1, "问卷过滤");
    EXPECT_FALSE(questions.Filtered());
}

// A new row is refused with its defaults already filled (Permission 1) and stays modified, so the
// input is kept; once posted, the row carries the key the insert assigned.
TEST_F(RecordSetTest, PostRefusesWithTheDefaultsKeptThenStoresAndUpdates) {
    auto users = Open(TDataSet::User);
    const int row = users.InsertRow();
    const auto refused = users.Post(row);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.message, "用户名不能为空。");
    EXPECT_EQ(users.FieldText(row, "Permission"), "1");
    EXPECT_TRUE(users.IsModified(row));
    ASSERT_TRUE(users.SetText(row, users.FieldIndex("Username"), "dave").done);
    ASSERT_TRUE(users.Post(row).done);
    EXPECT_FALSE(users.IsModified(row));
    const std::string key = users.FieldText(row, "UserID");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM User WHERE Username = 'dave' AND UserID = " + key), 1);
    // The stored row is updated by its key, not inserted again; an emptied field is stored as NULL.
    users.SetText(row, users.FieldIndex("Username"), "dave2");
    users.SetText(row, users.FieldIndex("Note"), "");
    ASSERT_TRUE(users.Post(row).done);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM User WHERE Username = 'dave2' AND Note IS NULL"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM User"), 1);
    EXPECT_EQ(staleMarks, 0) << "users are not in the console's lists";

    // The trigger makes every UPDATE on User fail; Post then reports an Error that carries the
    // database message and leaves the row modified.
    Exec("CREATE TRIGGER NoUsers BEFORE UPDATE ON User BEGIN SELECT RAISE(ABORT, 'kept'); END");
    users.SetText(row, users.FieldIndex("Username"), "eve");
    const auto failed = users.Post(row);
    EXPECT_FALSE(failed.done);
    EXPECT_EQ(failed.kind, core::MessageKind::Error);
    EXPECT_NE(failed.message.find("kept"), std::string::npos);
    EXPECT_TRUE(users.IsModified(row));
}

TEST_F(RecordSetTest, PasswordCellsStoreHashesAndRefuseShortOnes) {
    Exec("INSERT INTO User (Username, Password, CreateDate) VALUES ('a', 'old', '2020')");
    auto users = Open(TDataSet::User);
    const int column = users.FieldIndex("Password");
    ASSERT_EQ(users.ColumnKind(column), core::admin::TColumnKind::Password);
    struct Case {
        std::string typed;
        bool done;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", false, ""}, {"abc", false, "密码至少需要 6 个字符。"}, {"新密码123", true, ""}};
    for (const auto& testCase : cases) {
        const auto outcome = users.SetText(0, column, testCase.typed);
        EXPECT_EQ(outcome.done, testCase.done) << testCase.typed;
        EXPECT_EQ(outcome.message, testCase.message) << testCase.typed;
    }
    ASSERT_TRUE(users.Post(0).done);
    // The stored value is a hash that VerifyPassword accepts for the typed text.
    EXPECT_TRUE(
        core::VerifyPassword("新密码123", db.Db().Connection().GetTableString("SELECT Password FROM User")));
}

TEST_F(RecordSetTest, CancelReadsAChangedRowAgainAndDropsANewOne) {
    Exec("INSERT INTO User (Username, CreateDate) VALUES ('a', '2020')");
    auto users = Open(TDataSet::User);
    users.SetText(0, users.FieldIndex("Username"), "changed");
    ASSERT_TRUE(users.Cancel(0).done);
    EXPECT_EQ(users.FieldText(0, "Username"), "a");
    EXPECT_FALSE(users.IsModified(0));
    users.InsertRow();
    ASSERT_EQ(users.RowCount(), 2);
    // The new row is at index 0: cancelling it removes it and leaves the stored row.
    users.Cancel(0);
    EXPECT_EQ(users.RowCount(), 1);
    EXPECT_EQ(users.FieldText(0, "Username"), "a");
}

TEST_F(RecordSetTest, DeleteFollowsTheRulesAndAsksBeforeAQuestionnaire) {
    const auto questionnaire = AddQuestionnaire();
    const auto topic = AddTopic(questionnaire, 1);
    Exec("INSERT INTO JoinUser (TopicID, UserID) VALUES (?, 0)", {topic});
    auto topics = Open(TDataSet::Topic);
    // The topic has a participant, so Delete returns BeforeDelete's refusal even though the user
    // confirmed.
    const auto refused = topics.Delete(0, Answer(true));
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.message, "请先删除该问卷下的参加用户及其评价。");

    auto questionnaires = Open(TDataSet::Questionnaire);
    std::vector<std::string> asked;
    // Answering no deletes nothing and marks no list stale; answering yes below deletes the
    // questionnaire with its topic and calls the stale callback once.
    EXPECT_FALSE(questionnaires.Delete(0, Answer(false, &asked)).done);
    EXPECT_EQ(asked, std::vector<std::string>{"删除问卷将同时删除所有相关数据，是否继续？"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 1);
    EXPECT_EQ(staleMarks, 0);
    ASSERT_TRUE(questionnaires.Delete(0, Answer(true)).done);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Topic"), 0) << "the topic went with its questionnaire";
    EXPECT_EQ(staleMarks, 1);

    // A read-only view neither edits nor deletes.
    Exec("INSERT INTO Attachment (AttachmentTypeID, FilePath) VALUES (1, 'x')");
    auto attachments = Open(TDataSet::Attachment);
    ASSERT_EQ(attachments.RowCount(), 1);
    // Attachment opens read-only: both SetText and Delete are refused and the row stays.
    EXPECT_TRUE(attachments.IsReadOnly());
    EXPECT_FALSE(attachments.SetText(0, 1, "y").done);
    EXPECT_FALSE(attachments.Delete(0, Answer(true)).done);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment"), 1);
}

TEST_F(RecordSetTest, DeleteListedAsksForEachQuestionnaireAndSkipsTopicsWithParticipants) {
    for (int i = 0; i < 3; ++i) {
        AddQuestionnaire();
    }
    auto questionnaires = Open(TDataSet::Questionnaire);
    std::vector<std::string> asked;
    int steps = 0;
    bool next = true;
    // The three questionnaires are listed newest first, so the questions concern 3, 2 and 1, with
    // answers yes, no, yes: 3 and 1 go and 2 remains. The progress callback runs once per key and
    // the stale callback once for the whole call.
    questionnaires.DeleteListed(
        questionnaires.AllKeys(),
        [&](const std::string& question) {
            asked.push_back(question);
            next = !next;
            return !next;  // yes, no, yes
        },
        [&] { ++steps; });
    EXPECT_EQ(asked.front(), "删除问卷【3】将同时删除所有相关数据，是否继续？");
    EXPECT_EQ(steps, 3);
    // The query yields 2, the id of the questionnaire answered no.
    EXPECT_EQ(Count("SELECT QuestionnaireID FROM Questionnaire"), 2);
    EXPECT_EQ(staleMarks, 1);

    const auto used = AddTopic(2, 1);
    AddTopic(2, 0);
    Exec("INSERT INTO JoinUser (TopicID, UserID) VALUES (?, 0)", {used});
    auto topics = Open(TDataSet::Topic);
    // Topics are deleted even though every answer is no, except the one with a participant, which
    // is skipped; the remaining TopicID equals used.
    topics.DeleteListed(topics.AllKeys(), Answer(false), [] {});
    EXPECT_EQ(Count("SELECT TopicID FROM Topic"), used);
}

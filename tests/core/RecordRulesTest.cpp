/*
 * Tests the admin record rules against a test database: BeforePost fills a record's defaults and
 * returns a refusal text, empty when the record may be stored, and BeforeDelete refuses a row that
 * other rows still reference. TListedRowDeletion and TQuestionnaireDeletion are then checked to
 * act on those answers, the latter on both the Attachment rows and the files under Web/Attachment.
 * Every TEST_F gets its own fixture and with it its own TestDatabase, and the helpers insert only
 * the rows a rule looks at.
 */
#include <gtest/gtest.h>

#include "core/admin/ListedRowDeletion.h"
#include "core/admin/QuestionnaireDeletion.h"
#include "core/admin/RecordRules.h"
#include "tests/support/TestDatabase.h"

using core::admin::TDataSet;
using core::admin::TRecordRules;

namespace {

// A fixed time passed to BeforePost, so the CreateDate and UpdateDate defaults it fills can be
// compared by equality.
constexpr const char* Now = "2024-05-06 07:08:09";

class RecordRulesTest : public ::testing::Test {
protected:
    // Runs a query that yields one integer, here a COUNT(*), to check how many rows a rule left
    // behind.
    std::int64_t Count(const std::string& sql) { return db.Db().Connection().GetTableInt(sql); }
    void Exec(const std::string& sql) { db.Db().Connection().Execute(sql); }
    // Inserts with an explicit key so a test can choose ids such as 2 and 20, and returns that key
    // unchanged.
    std::int64_t AddQuestionnaire(std::int64_t id) {
        Exec("INSERT INTO Questionnaire (QuestionnaireID, CategoryID, Title, CreateDate) VALUES (" +
             std::to_string(id) + ", 1, 'Q', '2020-01-01')");
        return id;
    }
    // Lets the database assign the TopicID and returns it through LastInsertRowId, which reads the
    // key of the insert just run on this connection.
    std::int64_t AddTopic(std::int64_t questionnaireId, int topicType = 1) {
        Exec(
            "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
            "CreateDate, Active) VALUES (" +
            std::to_string(topicType) + ", " + std::to_string(questionnaireId) +
            ", 0, 0, 0, 'T', '2020-01-01', 1)");
        return db.Db().Connection().LastInsertRowId();
    }
    void AddAttachment(const std::string& kind, const std::string& fileName) {
        db.Db().Connection().Execute("INSERT INTO Attachment (AttachmentTypeID, FilePath) VALUES (1, ?)",
                                     {"Attachment/" + kind + "/" + fileName});
        db.Folder().WriteFile("Web/Attachment/" + kind + "/" + fileName, "picture");
    }

    testsupport::TestDatabase db;
    // Built from db.Db(), so db must stay declared above it, since members are initialised in
    // declaration order.
    TRecordRules rules{db.Db()};
};

}  // namespace

// BeforePost is static and needs no database; it edits the record in place and returns the
// refusal, so each case checks both the text and the filled fields.
TEST(RecordRules, FillsDefaultsBeforeTestingRequiredFields) {
    struct Case {
        TDataSet dataSet;
        core::admin::TRecordFields record;
        std::string refusal;
        core::admin::TRecordFields expectedFields;  // a subset of the record afterwards
    };
    // Blank means empty after trimming: a Username of three spaces is refused and a Score of one
    // space becomes 0. Defaults are filled even when the record is refused, as the first, Question
    // and UserEvaluation cases show. Lengths count characters, not bytes: ten Chinese characters
    // pass as a Name and eleven are refused, while 21 ASCII letters already exceed a Username's
    // 20.
    const std::vector<Case> cases = {
        {TDataSet::User,
         {{"Username", "   "}},
         "用户名不能为空。",
         {{"Permission", "1"}, {"CreateDate", Now}}},
        {TDataSet::User, {{"Username", "u"}, {"Permission", "0"}}, "", {{"Permission", "0"}}},
        // the lengths of an account's fields, in characters, as registration keeps them
        {TDataSet::User, {{"Username", "u"}, {"Name", "一二三四五六七八九十"}}, "", {}},
        {TDataSet::User,
         {{"Username", "u"}, {"Name", "一二三四五六七八九十一"}},
         "姓名不能超过 10 个字符。",
         {}},
        {TDataSet::User, {{"Username", std::string(21, 'u')}}, "用户名不能超过 20 个字符。", {}},
        {TDataSet::User,
         {{"Username", "u"}, {"EMail", std::string(31, 'e')}},
         "电子邮件不能超过 30 个字符。",
         {}},
        {TDataSet::User, {{"Username", "u"}, {"Note", std::string(300, 'n')}}, "", {}},
        {TDataSet::Question,
         {{"QuestionnaireID", "1"}, {"QuestionTypeID", "1"}, {"Title", "t"}, {"SNo", "3"}, {"Score", " "}},
         "",
         {{"Score", "0"}, {"MNo", "0"}, {"Required", "0"}, {"SpecialAnswer", "0"}, {"MaxChoiceCount", "0"}}},
        {TDataSet::Question,
         {{"QuestionnaireID", "1"}, {"QuestionTypeID", "1"}, {"Title", "t"}},
         "问卷原型、题型、标题、题号不能为空。",
         {{"Score", "0"}}},
        {TDataSet::UserEvaluation, {}, "参加用户不能为空。", {{"Score", "0"}, {"CreateDate", Now}}},
        {TDataSet::Topic,
         {{"TopicTypeID", "1"}, {"QuestionnaireID", "2"}, {"Title", "x"}},
         "",
         {{"Active", "0"},
          {"CanRepost", "0"},
          {"MarkByHand", "0"},
          {"TopicGroupID", "0"},
          {"CreateDate", Now}}},
        {TDataSet::Topic,
         {{"TopicTypeID", "1"}, {"QuestionnaireID", "2"}},
         "问卷类型、原型、标题不能为空。",
         {}},
        {TDataSet::JoinUser, {{"TopicID", "1"}}, "参加问卷、用户不能为空。", {}},
        {TDataSet::Questionnaire,
         {{"Title", "x"}},
         "类别、标题不能为空。",
         {{"Score", "0"}, {"CreateDate", Now}}},
        {TDataSet::DBVersion,
         {{"Name", "Q"}, {"MainVersion", "1"}},
         "数据库名称、主版本号、子版本号不能为空。",
         {{"UpdateDate", Now}}},
        {TDataSet::TopicType, {{"Name", ""}}, "问卷类型不能为空。", {}},
        {TDataSet::QuestionType, {{"Name", "\t"}}, "问题类型不能为空。", {}},
        {TDataSet::AttachmentType, {}, "附件类型不能为空。", {}},
        {TDataSet::AttachmentType, {{"Name", "Video"}}, "", {}},
    };
    // The record is copied because cases is const and BeforePost fills the copy.
    for (const auto& testCase : cases) {
        auto record = testCase.record;
        // The table name labels which case failed.
        EXPECT_EQ(TRecordRules::BeforePost(testCase.dataSet, record, Now), testCase.refusal)
            << core::admin::Definition(testCase.dataSet).table;
        for (const auto& [field, value] : testCase.expectedFields) {
            EXPECT_EQ(record[field], value)
                << core::admin::Definition(testCase.dataSet).table << "." << field;
        }
    }
}

// The only topic has type 2 and the only question has type 2, so type 2 is in use and type 1 is
// free in both tables; attachment type 3 is in use once its row exists.
TEST_F(RecordRulesTest, RefusesDeletingTypesInUse) {
    AddTopic(AddQuestionnaire(1), 2);
    EXPECT_EQ(rules.BeforeDelete(TDataSet::TopicType, "2").message, "请先删除该类型下的问卷。");
    EXPECT_TRUE(rules.BeforeDelete(TDataSet::TopicType, "1").allowed);
    Exec("INSERT INTO Attachment (AttachmentTypeID, FilePath) VALUES (3, 'x')");
    EXPECT_EQ(rules.BeforeDelete(TDataSet::AttachmentType, "3").message, "请先删除该类型下的附件。");
    Exec(
        "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
        "Title, "
        "SNo) VALUES (1, 2, 0, 0, 0, 't', 1)");
    EXPECT_EQ(rules.BeforeDelete(TDataSet::QuestionType, "2").message, "请先删除该题型下的问题。");
    EXPECT_TRUE(rules.BeforeDelete(TDataSet::QuestionType, "1").allowed);
    // A record not stored yet has no key and is not tested.
    EXPECT_TRUE(rules.BeforeDelete(TDataSet::TopicType, " ").allowed);
}

// A participant with UserID 0 is enough: the topic is refused while that row exists and allowed
// once JoinUser is emptied.
TEST_F(RecordRulesTest, ATopicWithAParticipantIsDeletableOnlyAfterIt) {
    const auto topic = AddTopic(AddQuestionnaire(1));
    Exec("INSERT INTO JoinUser (TopicID, UserID) VALUES (" + std::to_string(topic) + ", 0)");
    const auto refused = rules.BeforeDelete(TDataSet::Topic, std::to_string(topic));
    EXPECT_FALSE(refused.allowed);
    EXPECT_EQ(refused.message, "请先删除该问卷下的参加用户及其评价。");
    Exec("DELETE FROM JoinUser");
    EXPECT_TRUE(rules.BeforeDelete(TDataSet::Topic, std::to_string(topic)).allowed);
}

TEST_F(RecordRulesTest, ACheckThatCannotRunRefusesTheDeletion) {
    // Renaming the table makes the participant count fail, so BeforeDelete answers with
    // DeleteCheckFailed instead of allowing the deletion, and the log names the table it could not
    // read.
    Exec("ALTER TABLE JoinUser RENAME TO JoinUserGone");
    const auto check = rules.BeforeDelete(TDataSet::Topic, "1");
    EXPECT_FALSE(check.allowed);
    EXPECT_EQ(check.message, core::admin::DeleteCheckFailed);
    EXPECT_NE(db.LogText().find("JoinUser"), std::string::npos);
    // Deleting all listed topics skips the topic whose participants cannot be counted.
    AddTopic(AddQuestionnaire(1));
    core::admin::TListedRowDeletion deletion(db.Db());
    EXPECT_EQ(deletion.Delete(TDataSet::Topic, 1), core::admin::TRowDeletion::Skipped);
    // Skipped means the row stays, which the count of one topic confirms.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Topic"), 1);
}

// Ids 2 and 20 share their leading digit, and each file name carries the id between underscores,
// so deleting 2 must match the whole id and leave every row and file of 20.
TEST_F(RecordRulesTest, QuestionnaireTwoTakesItsAttachmentsAndNothingOfTwenty) {
    for (const std::int64_t id : {2, 20}) {
        AddTopic(AddQuestionnaire(id));
        const std::string n = std::to_string(id);
        AddAttachment("Questionnaire", "Questionnaire_" + n + "_a.jpg");
        AddAttachment("Question", "Question_" + n + "_7_b.jpg");
        AddAttachment("Topic", "Topic_" + n + "_1_c.jpg");
    }
    core::admin::TQuestionnaireDeletion deletion(db.Db(), db.Folder().Folder() + "Web/Attachment/");
    ASSERT_TRUE(deletion.Delete(2));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Questionnaire"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Topic WHERE QuestionnaireID = 2"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment"), 3);
    // ESCAPE '\' makes the underscores literal, so %\_20\_% matches only paths containing _20_;
    // all three remaining rows are those of questionnaire 20.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment WHERE FilePath LIKE '%\\_20\\_%' ESCAPE '\\'"), 3);
    EXPECT_FALSE(db.Folder().Exists("Web/Attachment/Questionnaire/Questionnaire_2_a.jpg"));
    EXPECT_FALSE(db.Folder().Exists("Web/Attachment/Question/Question_2_7_b.jpg"));
    EXPECT_FALSE(db.Folder().Exists("Web/Attachment/Topic/Topic_2_1_c.jpg"));
    EXPECT_TRUE(db.Folder().Exists("Web/Attachment/Questionnaire/Questionnaire_20_a.jpg"));
    EXPECT_TRUE(db.Folder().Exists("Web/Attachment/Question/Question_20_7_b.jpg"));
    EXPECT_TRUE(db.Folder().Exists("Web/Attachment/Topic/Topic_20_1_c.jpg"));
}

// The trigger aborts every DELETE on Questionnaire, so Delete returns false; the attachment row
// and its file both remain, so no file is removed for a questionnaire that stays.
TEST_F(RecordRulesTest, AFailingQuestionnaireDeleteTouchesNoAttachment) {
    AddQuestionnaire(2);
    AddAttachment("Questionnaire", "Questionnaire_2_a.jpg");
    Exec(
        "CREATE TRIGGER KeepQuestionnaires BEFORE DELETE ON Questionnaire BEGIN SELECT RAISE(ABORT, 'kept'); "
        "END");
    core::admin::TQuestionnaireDeletion deletion(db.Db(), db.Folder().Folder() + "Web/Attachment/");
    EXPECT_FALSE(deletion.Delete(2));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment"), 1);
    EXPECT_TRUE(db.Folder().Exists("Web/Attachment/Questionnaire/Questionnaire_2_a.jpg"));
}

// Each data set keeps its own rule: a topic with a participant is Skipped, an unused one Deleted,
// a user goes together with their own JoinUser rows, and a statement that fails reports Failed
// rather than Skipped.
TEST_F(RecordRulesTest, DeletingListedRowsFollowsEachTablesRule) {
    const auto used = AddTopic(AddQuestionnaire(1));
    // Same questionnaire 1, but no JoinUser row refers to this topic, so nothing holds it back.
    const auto unused = AddTopic(1);
    Exec("INSERT INTO JoinUser (TopicID, UserID) VALUES (" + std::to_string(used) + ", 0)");
    core::admin::TListedRowDeletion deletion(db.Db());
    EXPECT_EQ(deletion.Delete(TDataSet::Topic, used), core::admin::TRowDeletion::Skipped);
    EXPECT_EQ(deletion.Delete(TDataSet::Topic, unused), core::admin::TRowDeletion::Deleted);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Topic"), 1);
    Exec("INSERT INTO User (UserID, Username, CreateDate) VALUES (5, 'u', '2020-01-01')");
    Exec("INSERT INTO JoinUser (TopicID, UserID) VALUES (" + std::to_string(used) + ", 5)");
    EXPECT_EQ(deletion.Delete(TDataSet::User, 5), core::admin::TRowDeletion::Deleted);
    // The user's participations go with the user; the anonymous one stays.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM JoinUser"), 1);
    // With Question renamed, the delete statement itself fails, which Delete reports as Failed.
    Exec("ALTER TABLE Question RENAME TO QuestionGone");
    EXPECT_EQ(deletion.Delete(TDataSet::Question, 1), core::admin::TRowDeletion::Failed);
}

// Tests of the create window's in-memory questionnaire and its one-transaction save.

#include <gtest/gtest.h>

#include "core/authoring/QuestionnaireDraft.h"
#include "core/authoring/QuestionnaireStore.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace core::authoring;

TQuestion Question(int mno, int sno, const std::string& title) {
    TQuestion question;
    question.MNO = mno;
    question.SNO = sno;
    question.Title = title;
    return question;
}

TQuestionnaireHeader Header(const std::string& title) {
    TQuestionnaireHeader header;
    header.categoryId = 1;
    header.title = title;
    header.content = " 说明\r\n第二行 ";
    header.score = "100";
    return header;
}

// Part keys come from a counter that only grows, so deleting key 2 and then adding "D" gives key
// 4, not 2. PartOrdinal is the 1-based place of a key in the list, and 0 for a key that is gone.
TEST(QuestionnaireDraft, PartKeysAreNeverReusedAndOrdinalsFollowTheList) {
    TQuestionnaireDraft draft;
    draft.AddPart("A", "");
    draft.AddPart("B", "");
    draft.AddPart("C", "一\r\n二");
    // The argument is a key, not a place, so this removes part "B" and leaves keys 1 and 3.
    draft.DeletePart(2);
    draft.AddPart("D", "");
    std::vector<int> keys;
    for (const TQuestionPart& part : draft.Parts()) {
        keys.push_back(part.PartKey);
    }
    EXPECT_EQ(keys, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(draft.PartOrdinal(3), 2);
    EXPECT_EQ(draft.PartOrdinal(4), 3);
    // Key 2 was deleted, so it has no place and the result is 0.
    EXPECT_EQ(draft.PartOrdinal(2), 0);
    ASSERT_NE(draft.FindPart(3), nullptr);
    EXPECT_EQ(draft.FindPart(3)->Title, "C");
    // AddPart turns the CRLF in the intro into <br>.
    EXPECT_EQ(draft.FindPart(3)->Intro, "一<br>二");
    // EditPart returns true for a key that exists and changes the part where it stands, which is
    // the second slot.
    EXPECT_TRUE(draft.EditPart(3, "C2", ""));
    EXPECT_EQ(draft.Parts()[1].Title, "C2");
}

// The equality checks compare whole TQuestion values, so any field lost or mixed up while the list
// shifts would fail them.
TEST(QuestionnaireDraft, DeletingTheFirstOfThreeQuestionsKeepsEveryFieldOfTheOthers) {
    TQuestionnaireDraft draft;
    TQuestion second = Question(0, 2, "二");
    second.SpecialAnswer = 1;
    second.Intro = "说明<br>二";
    second.Required = 2;
    second.Score = 3.5;
    TQuestion third = Question(0, 3, "三");
    third.QuestionTypeID = 3;
    third.SubScore = "1`2";
    draft.AddQuestion(Question(0, 1, "一"));
    draft.AddQuestion(second);
    draft.AddQuestion(third);
    // Once the first question is removed, 二 and 三 move up to places 1 and 2.
    draft.DeleteQuestion(1);
    ASSERT_EQ(draft.Questions().size(), 2u);
    EXPECT_EQ(draft.QuestionAt(1), second);
    EXPECT_EQ(draft.QuestionAt(2), third);
    // QuestionAt counts from 1, and a place past the end throws std::out_of_range instead of
    // returning anything.
    EXPECT_THROW(draft.QuestionAt(3), std::out_of_range);
}

// The draft breaks a tie on the greatest SNO in favour of the question added first. The store
// breaks the same tie the other way, by the greatest QuestionID.
TEST(QuestionnaireDraft, LastQuestionIsTheFirstWithTheGreatestNumber) {
    TQuestionnaireDraft draft;
    EXPECT_EQ(draft.LastQuestion(), nullptr);
    draft.AddQuestion(Question(0, 5, "first five"));
    draft.AddQuestion(Question(0, 2, "two"));
    draft.AddQuestion(Question(0, 5, "second five"));
    EXPECT_EQ(draft.LastQuestion()->Title, "first five");
}

TEST(QuestionnaireDraft, SaveWritesEverythingInOneTransaction) {
    testsupport::TestDatabase database;
    auto& connection = database.Db().Connection();
    TQuestionnaireDraft draft;
    draft.AddPart(" 第一部分 ", "介绍\r\n二");
    TQuestion question = Question(1, 1, " 题目 ");
    question.QuestionTypeID = 2;
    question.Content = "甲`乙`丙";
    question.Answer = "a`c";
    question.Score = 2.5;
    question.SubScore = " 1 ";
    draft.AddQuestion(question);
    draft.AddQuestion(Question(0, 2, "no part"));

    // Save takes the connection, the header, the creation date as text and a nullptr last
    // argument, and returns the new QuestionnaireID.
    const std::int64_t id = draft.Save(connection, Header(" 标题 "), "2024-05-06 07:08:09", nullptr);
    auto row = connection.GetTable(
        "SELECT Title, Content, Score, CreateDate, CategoryID FROM Questionnaire WHERE "
        "QuestionnaireID = ?;",
        {id});
    ASSERT_FALSE(row->Eof());
    // The title is trimmed, while the content below loses only its outer spaces and keeps its
    // CRLF.
    EXPECT_EQ(row->FieldAsString(0), "标题");
    EXPECT_EQ(row->FieldAsString(1), "说明\r\n第二行");  // the header keeps its line breaks
    // The header score is the text "100" and is stored as the number 100.
    EXPECT_EQ(row->FieldAsDouble(2), 100);
    EXPECT_EQ(row->FieldAsString(3), "2024-05-06 07:08:09");
    // The part title " 第一部分 " is trimmed, so this exact match finds the row.
    const std::int64_t partId =
        connection.GetTableInt("SELECT QuestionPartID FROM QuestionPart WHERE Title = '第一部分';");
    EXPECT_EQ(connection.GetTableString("SELECT Intro FROM QuestionPart;"), "介绍<br>二");
    auto questions = connection.GetTable(
        "SELECT Title, Answer, MNO, Score, SubScore, MaxChoiceCount FROM Question WHERE QuestionnaireID = ? "
        "ORDER BY SNO;",
        {id});
    ASSERT_EQ(questions->RowCount(), 2);
    EXPECT_EQ(questions->FieldAsString(0), "题目");
    // The answer "a`c" is stored in upper case.
    EXPECT_EQ(questions->FieldAsString(1), "A`C");
    // The draft's MNO 1 is a part key, and on save it is replaced by the QuestionPartID the
    // database gave that part.
    EXPECT_EQ(questions->FieldAsInteger(2), partId);
    EXPECT_EQ(questions->FieldAsDouble(3), 2.5);
    // The SubScore " 1 " is trimmed to "1".
    EXPECT_EQ(questions->FieldAsString(4), "1");
    EXPECT_EQ(questions->FieldAsInteger(5), 0);
    questions->Next();
    // A question with MNO 0 belongs to no part and keeps 0.
    EXPECT_EQ(questions->FieldAsInteger(2), 0);
}

// Keys 1 and 2; the first part is stored with id 2. Without the marks, the questions of key 1 would
// move again when the second part (key 2) is stored.
TEST(QuestionnaireDraft, RemapMarksKeepAQuestionFromMovingTwice) {
    testsupport::TestDatabase database;
    auto& connection = database.Db().Connection();
    // This row takes QuestionPartID 1, so the draft's first part (key 1) gets id 2, the same
    // number as the second part's key.
    connection.Execute("INSERT INTO QuestionPart (QuestionnaireID, Title) VALUES (999, 'taken');");
    TQuestionnaireDraft draft;
    draft.AddPart("first", "");
    draft.AddPart("second", "");
    draft.AddQuestion(Question(1, 1, "in first"));
    draft.AddQuestion(Question(2, 2, "in second"));
    const std::int64_t id = draft.Save(connection, Header("t"), "2024-01-01 00:00:00", nullptr);
    const std::int64_t first =
        connection.GetTableInt("SELECT QuestionPartID FROM QuestionPart WHERE Title = 'first';");
    const std::int64_t second =
        connection.GetTableInt("SELECT QuestionPartID FROM QuestionPart WHERE Title = 'second';");
    // If this fails, the clash between key 2 and id 2 that the test needs never happens.
    ASSERT_EQ(first, 2);
    EXPECT_EQ(connection.GetTableInt(
                  "SELECT MNO FROM Question WHERE Title = 'in first' AND QuestionnaireID = ?;", {id}),
              first);
    EXPECT_EQ(connection.GetTableInt(
                  "SELECT MNO FROM Question WHERE Title = 'in second' AND QuestionnaireID = ?;", {id}),
              second);
}

// The trigger refuses every Question insert, so Save fails after the questionnaire and part rows
// are already written.
TEST(QuestionnaireDraft, AFailedSaveLeavesNothing) {
    testsupport::TestDatabase database;
    auto& connection = database.Db().Connection();
    connection.ExecuteScript(
        "CREATE TRIGGER NoQuestions BEFORE INSERT ON Question BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    TQuestionnaireDraft draft;
    draft.AddPart("p", "");
    draft.AddQuestion(Question(1, 1, "q"));
    // The core::SqliteError raised by the trigger reaches the caller.
    EXPECT_THROW(draft.Save(connection, Header("t"), "2024-01-01 00:00:00", nullptr), core::SqliteError);
    // The questionnaire and part rows written before the failure are rolled back.
    EXPECT_EQ(connection.GetTableInt("SELECT count(*) FROM Questionnaire;"), 0);
    EXPECT_EQ(connection.GetTableInt("SELECT count(*) FROM QuestionPart;"), 0);
    // No transaction is left open after the failure.
    EXPECT_FALSE(connection.InTransaction());
}

}  // namespace

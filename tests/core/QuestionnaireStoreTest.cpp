// Tests of what the questionnaire, question and part editors read and write in the database.

#include <gtest/gtest.h>

#include "core/authoring/CategoryTree.h"
#include "core/authoring/QuestionnaireHeader.h"
#include "core/authoring/QuestionnaireStore.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace core::authoring;

class QuestionnaireStoreTest : public ::testing::Test {
protected:
    core::TSqliteConnection& Connection() { return m_database.Db().Connection(); }

    // Writes the row directly with category 1 and score 10, and returns its rowid.
    std::int64_t AddQuestionnaire() {
        Connection().Execute(
            "INSERT INTO Questionnaire (CategoryID, Title, Score, CreateDate) VALUES (1, 'q', 10, "
            "'2024-01-01');");
        return Connection().LastInsertRowId();
    }

    // Only SNO and title are set, so the type keeps TQuestion's default, which QuestionRows later
    // lists as 单选.
    std::int64_t AddQuestion(std::int64_t questionnaireId, int sno, const std::string& title) {
        TQuestion question;
        question.SNO = sno;
        question.Title = title;
        return m_store.InsertQuestion(questionnaireId, question);
    }

    testsupport::TestDatabase m_database;
    TQuestionnaireStore m_store{m_database.Db().Connection()};
};

// Categories 1 and 2 exist before the test, as 调查 and 测试. Each child follows its parent, with one
// middle dot for each level below the top.
TEST_F(QuestionnaireStoreTest, CategoryTreeShowsOneDotPerLevel) {
    Connection().ExecuteScript(
        "INSERT INTO Category (ParentID, Name) VALUES (1, '子');"      // 3, child of 调查
        "INSERT INTO Category (ParentID, Name) VALUES (3, '孙');"      // 4
        "INSERT INTO Category (ParentID, Name) VALUES (2, '测试子');"  // 5
    );
    std::vector<std::string> texts;
    for (const TCategoryItem& item : ReadCategoryTree(Connection())) {
        texts.push_back(item.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"调查", "·子", "··孙", "测试", "·测试子"}));
}

// The checks run in order. The category flag is checked first and fails even when the title is
// set, then the trimmed title, then the score. A negative score passes.
TEST_F(QuestionnaireStoreTest, HeaderChecksInOrder) {
    TQuestionnaireHeader header;
    header.title = "t";
    EXPECT_EQ(CheckQuestionnaireHeader(header, false)->message, "请先设置问卷类别");
    header.title = "  ";
    EXPECT_EQ(CheckQuestionnaireHeader(header, true)->message, "请输入问卷标题");
    header.title = "t";
    // "1.2.3" does not parse as a number, so the fault points at the score field.
    header.score = "1.2.3";
    EXPECT_EQ(CheckQuestionnaireHeader(header, true)->field, HeaderField::Score);
    header.score = "-2.5";
    EXPECT_FALSE(CheckQuestionnaireHeader(header, true));
}

TEST_F(QuestionnaireStoreTest, HeaderLoadAndUpdate) {
    const std::int64_t id = AddQuestionnaire();
    // The score comes back as the text "10".
    TQuestionnaireHeader header = *m_store.LoadHeader(id);
    EXPECT_EQ(header.score, "10");
    header.title = " 新标题 ";
    header.categoryId = 2;
    header.score = "12.5";
    // The title is trimmed, and the creation date is replaced by the given one.
    EXPECT_TRUE(m_store.UpdateHeader(id, header, "2025-02-03 04:05:06"));
    EXPECT_EQ(Connection().GetTableString(
                  "SELECT Title || '|' || Score || '|' || CreateDate || '|' || CategoryID FROM "
                  "Questionnaire;"),
              "新标题|12.5|2025-02-03 04:05:06|2");
    // An id with no row gives an empty result, and updating it returns false.
    EXPECT_FALSE(m_store.LoadHeader(id + 1));
    EXPECT_FALSE(m_store.UpdateHeader(id + 1, header, "x"));
}

// Unlike the draft, the store breaks a tie on the greatest SNO in favour of the greatest
// QuestionID, which is the later insert.
TEST_F(QuestionnaireStoreTest, LastQuestionBreaksTiesByTheGreatestId) {
    const std::int64_t id = AddQuestionnaire();
    EXPECT_FALSE(m_store.LastQuestion(id));
    AddQuestion(id, 1, "one");
    AddQuestion(id, 2, "first two");
    AddQuestion(id, 2, "second two");
    EXPECT_EQ(m_store.LastQuestion(id)->Title, "second two");
}

// QuestionRows sorts by SNO and drops the row whose type 9 is unknown.
TEST_F(QuestionnaireStoreTest, QuestionRowsComeBySnoAndSkipUnknownTypes) {
    const std::int64_t id = AddQuestionnaire();
    AddQuestion(id, 7, "seven");
    AddQuestion(id, 1, "one");
    Connection().Execute("UPDATE Question SET QuestionTypeID = 9 WHERE Title = 'one';");
    AddQuestion(id, 3, "three");
    const auto rows = m_store.QuestionRows(id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "three");
    EXPECT_EQ(rows[0].typeName, "单选");
    EXPECT_EQ(rows[1].sno, 7);
}

TEST_F(QuestionnaireStoreTest, PartsAndRespondents) {
    const std::int64_t id = AddQuestionnaire();
    // After StoredPart and InsertPart, the intro reads back with <br> in place of the CRLF.
    const TStoredPart typed = StoredPart(" 标题 ", "一\r\n二");
    const std::int64_t partId = m_store.InsertPart(id, typed.title, typed.intro);
    EXPECT_EQ(m_store.LoadPart(partId)->intro, "一<br>二");
    const std::int64_t questionId = AddQuestion(id, 1, "q");
    TQuestion question = *m_store.LoadQuestion(questionId);
    // Setting MNO to the part's id puts the question in that part.
    question.MNO = static_cast<int>(partId);
    EXPECT_TRUE(m_store.UpdateQuestion(questionId, question));
    EXPECT_TRUE(m_store.PartHasQuestions(partId));
    EXPECT_TRUE(m_store.DeleteQuestion(questionId));
    EXPECT_FALSE(m_store.PartHasQuestions(partId));
    EXPECT_TRUE(m_store.DeletePart(partId));
    // A second delete finds no row and returns false.
    EXPECT_FALSE(m_store.DeletePart(partId));

    EXPECT_FALSE(m_store.HasRespondents(id));
    // A topic on this questionnaire with one JoinUser row is enough for HasRespondents to return
    // true.
    Connection().Execute(
        "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
        "CreateDate, Active) VALUES (1, ?, 0, 0, 0, 't', '2024-01-01', 1);",
        {id});
    Connection().Execute("INSERT INTO JoinUser (TopicID, UserID) VALUES (?, 0);",
                         {Connection().LastInsertRowId()});
    EXPECT_TRUE(m_store.HasRespondents(id));
}

// The create window, the file import and the demo write their rows through the store inside
// their own transaction: the rows go or stay with it, and are stored as given.
TEST_F(QuestionnaireStoreTest, RowWritersJoinTheCallersTransaction) {
    TQuestion question;
    question.QuestionTypeID = 3;
    question.SpecialAnswer = 1;
    question.Title = "题";
    question.Intro = "说明";
    question.Content = "甲`乙";
    question.Answer = "";
    question.SNO = 4;
    question.Score = 2.5;
    question.SubScore = "2.5`1";
    question.Required = 1;
    // In the first pass the transaction ends without Commit and rolls back. In the second pass it
    // commits.
    for (const bool commit : {false, true}) {
        std::int64_t id = 0;
        {
            core::TTransaction transaction(Connection());
            // The aggregate holds the category, title, content, evaluation, score and creation
            // date, in that order.
            id = m_store.InsertQuestionnaire({2, " 标题 ", "c", "e", 7.5, "2024-05-06 07:08:09"});
            // This overwrites the content "c" and evaluation "e" inside the same transaction.
            EXPECT_TRUE(m_store.UpdateQuestionnaireTexts(id, "内容", "评价"));
            question.MNO = static_cast<int>(m_store.InsertPart(id, "部分", "介绍"));
            const std::int64_t questionId = m_store.InsertQuestion(id, question);
            EXPECT_TRUE(Connection().InTransaction());
            // The whole question reads back equal within the open transaction.
            EXPECT_EQ(m_store.LoadQuestion(questionId), question);
            if (commit) {
                transaction.Commit();
            }
        }
        const std::string counts = Connection().GetTableString(
            "SELECT (SELECT count(*) FROM Questionnaire) || (SELECT count(*) FROM QuestionPart) || "
            "(SELECT count(*) FROM Question);");
        // The three counts are joined as text: "000" after the rollback, "111" after the commit.
        EXPECT_EQ(counts, commit ? "111" : "000");
    }
    const auto header =
        m_store.LoadHeader(Connection().GetTableInt("SELECT QuestionnaireID FROM Questionnaire;"));
    ASSERT_TRUE(header);
    // The row writers store the title as given, untrimmed, unlike UpdateHeader.
    EXPECT_EQ(header->title, " 标题 ");
    EXPECT_EQ(header->categoryId, 2);
    EXPECT_EQ(header->content + "|" + header->evaluation + "|" + header->score, "内容|评价|7.5");
    // The expected text is the creation date followed by MaxChoiceCount 0.
    EXPECT_EQ(Connection().GetTableString("SELECT CreateDate || MaxChoiceCount FROM Questionnaire q JOIN "
                                          "Question USING (QuestionnaireID);"),
              "2024-05-06 07:08:090");
}

}  // namespace

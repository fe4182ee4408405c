// The answer typed into the question editor is graded as it was meant, also after the
// questionnaire went through a file and back.

#include <gtest/gtest.h>

#include "core/authoring/QuestionEditor.h"
#include "core/authoring/QuestionnaireFile.h"
#include "tests/support/FakeAdminPrompt.h"
#include "tests/support/TestDatabase.h"
#include "web/AnswerGrader.h"

namespace {

using namespace core::authoring;

// A questionnaire and the question editor creating a multiple choice question in it.
class AnswerRoundTrip : public ::testing::Test {
protected:
    // Adds the questionnaire the tests address as QuestionnaireID 1, with a total score of 10.
    AnswerRoundTrip() {
        connection.Execute(
            "INSERT INTO Questionnaire (CategoryID, Title, Score, CreateDate) VALUES (1, '测验', 10, '');");
        input.questionTypeId = 2;
    }

    testsupport::TestDatabase database;
    core::TSqliteConnection& connection = database.Db().Connection();
    testsupport::FakeAdminPrompt prompt;
    // Members initialise in declaration order: the database, its connection, the prompt, the
    // editor, and then the input the editor loads, all before the constructor body runs.
    TQuestionEditor editor{connection, database.Log(), prompt, {EditorMode::Create, 1, 0, nullptr}};
    TQuestionInput input = editor.Load().input;
};

TEST_F(AnswerRoundTrip, TheFullyRightChoiceScoresFullAfterTheEditorAndAfterExportAndImport) {
    input.title = "哪些是编程语言？";
    input.content = "C++`HTML`Python";
    input.answer = "c, a";  // lower case, commas, out of order
    input.score = "10";
    input.subScore = "5";
    ASSERT_EQ(editor.Save(input).outcome, SaveOutcome::Saved);

    // Grades against the stored Answer, Score and SubScore of the questionnaire's first question
    // row, so the result reflects what was saved rather than the editor's input.
    auto grade = [&](std::int64_t questionnaireId, const char* letters) {
        auto row = connection.GetTable(
            "SELECT Answer, Score, SubScore FROM Question WHERE QuestionnaireID = ?;", {questionnaireId});
        const std::string answer = row->FieldAsString(0);
        const std::string subScore = row->FieldAsString(2);
        return web::TAnswerGrader::Grade(
            {core::QuestionType::MultipleChoice, answer, row->FieldAsDouble(1), subScore}, letters);
    };
    // Full score needs exactly A and C. A alone earns the SubScore of 5, and any wrong choice such
    // as B gives 0.
    EXPECT_EQ(grade(1, "A,C"), 10);
    EXPECT_EQ(grade(1, "A"), 5);
    EXPECT_EQ(grade(1, "A,B"), 0);

    TAttachmentStore attachments(connection, database.Folder().Paths().WebFolder());
    TQuestionnaireFile file(connection, attachments);
    // The copy is graded through the id that Import returns.
    const TImportResult imported = file.Import(file.Export(1), "2025-01-01 00:00:00");
    // The streamed fault text is evaluated only when the assertion fails, so front() is never
    // called on an empty list.
    ASSERT_TRUE(imported.faults.empty()) << imported.faults.front().Text();
    EXPECT_EQ(grade(imported.questionnaireId, "A,C"), 10);
    EXPECT_EQ(grade(imported.questionnaireId, "C"), 5);
}

TEST_F(AnswerRoundTrip, TheEditorRefusesLettersTheGraderCannotMatch) {
    input.title = "题";
    input.content = "甲`乙";
    input.answer = "A,B,E";
    const TSaveResult result = editor.Save(input);
    EXPECT_EQ(result.outcome, SaveOutcome::Invalid);
    EXPECT_EQ(result.focus, QuestionField::Answer);
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown.back().text, "答案有误：“E”不是选项的字母（A 到 B）");
    // The refused question leaves no row behind.
    EXPECT_EQ(connection.GetTableInt("SELECT count(*) FROM Question;"), 0);
}

}  // namespace

// Tests of the editors' logic without windows: questionnaire, question, part, publishing and
// topic editors, answered through a scripted administrator.

#include <gtest/gtest.h>

#include "core/authoring/PartEditor.h"
#include "core/authoring/PublishEditor.h"
#include "core/authoring/QuestionEditor.h"
#include "core/authoring/QuestionnaireEditor.h"
#include "core/authoring/TopicEditor.h"
#include "tests/support/FakeAdminPrompt.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace core::authoring;

// Builds each scenario by writing rows directly and then driving the editors. The fake prompt
// records every message and replays queued answers; an unqueued question is answered No.
class AuthoringEditorsTest : public ::testing::Test {
protected:
    core::TSqliteConnection& Connection() { return m_database.Db().Connection(); }

    // Inserts a questionnaire in category 1 and returns its row id for the editors to open.
    std::int64_t AddQuestionnaire() {
        Connection().Execute(
            "INSERT INTO Questionnaire (CategoryID, Title, Score, CreateDate) VALUES (1, '问卷', 10, "
            "'2024-01-01');");
        return Connection().LastInsertRowId();
    }

    // MNO holds the id of the question's part; 0 means the question belongs to no part.
    std::int64_t AddQuestion(std::int64_t questionnaireId, int sno, std::int64_t mno = 0, double score = 0) {
        TQuestion question;
        question.SNO = sno;
        question.MNO = static_cast<int>(mno);
        question.Score = score;
        question.Title = "题" + std::to_string(sno);
        return TQuestionnaireStore(Connection()).InsertQuestion(questionnaireId, question);
    }

    // A topic for the questionnaire plus one JoinUser row makes the questionnaire count as having
    // user data, which triggers the respondent warnings.
    void AddRespondent(std::int64_t questionnaireId) {
        Connection().Execute(
            "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, "
            "Title, CreateDate, Active) VALUES (1, ?, 0, 0, 0, 't', '2024-01-01', 1);",
            {questionnaireId});
        // LastInsertRowId must be read right after the Topic insert, before any other insert on
        // this connection.
        Connection().Execute("INSERT INTO JoinUser (TopicID, UserID) VALUES (?, 0);",
                             {Connection().LastInsertRowId()});
    }

    // Returns the text of every message the fake prompt showed, in the order they appeared.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& shown : m_prompt.shown) {
            texts.push_back(shown.text);
        }
        return texts;
    }

    // Opens a part editor with the setup the questionnaire editor hands out, saves it, and reports
    // the new id back. The ASSERT only leaves this helper, not the calling test.
    void AddPart(TQuestionnaireEditor& editor, const std::string& title) {
        TPartEditor part(Connection(), m_database.Log(), m_prompt, editor.PartSetup(EditorMode::Create));
        part.Load();
        ASSERT_EQ(part.Save(title, ""), SaveOutcome::Saved);
        editor.PartAdded(part.PartId());
    }

    testsupport::TestDatabase m_database;
    testsupport::FakeAdminPrompt m_prompt;
    // Declared after m_database, which it depends on, so it is constructed after it.
    TAttachmentStore m_attachments{m_database.Db().Connection(), m_database.Folder().Paths().WebFolder()};
};

TEST_F(AuthoringEditorsTest, CreateWindowPartsKeepTheirKeysAfterADelete) {
    // Id 0 opens the create window, which keeps parts and questions in memory until the header is
    // saved.
    TQuestionnaireEditor editor(Connection(), m_database.Log(), m_prompt, &m_attachments, 0);
    EXPECT_EQ(editor.Load().caption, "问卷创建");
    AddPart(editor, "A");
    AddPart(editor, "B");
    AddPart(editor, "C");
    // Queues Yes for the delete confirmation that DeletePart asks.
    m_prompt.AnswerNext(true);
    ASSERT_TRUE(editor.DeletePart(1));
    AddPart(editor, "D");
    std::vector<std::pair<std::int64_t, int>> rows;
    for (const TPartListRow& row : editor.PartRows()) {
        rows.emplace_back(row.key, row.ordinal);
    }
    // A, B and C get keys 1, 2 and 3. After B is deleted, D gets key 4, so keys are never reused,
    // while ordinals are renumbered 1 to 3.
    EXPECT_EQ(rows, (std::vector<std::pair<std::int64_t, int>>{{1, 1}, {3, 2}, {4, 3}}));
    // Index 1 is a row position, not a key. After the delete that row is C, whose key is 3.
    TPartEditor edit(Connection(), m_database.Log(), m_prompt, editor.PartSetup(EditorMode::Edit, 1));
    const TPartForm form = edit.Load();
    EXPECT_EQ(form.title, "C");
    EXPECT_EQ(form.caption, "大题编辑 - C");
}

TEST_F(AuthoringEditorsTest, CreateWindowQuestionRowsFollowTheirParts) {
    TQuestionnaireEditor editor(Connection(), m_database.Log(), m_prompt, &m_attachments, 0);
    editor.Load();
    AddPart(editor, "A");
    AddPart(editor, "B");
    TQuestionEditor question(Connection(), m_database.Log(), m_prompt,
                             editor.QuestionSetup(EditorMode::Create));
    TQuestionForm form = question.Load();
    ASSERT_EQ(form.parts.size(), 2u);
    form.input.title = "在 B 中";
    // Picks the second offered part, B; its id in the create window is its in-memory key.
    form.input.partId = static_cast<int>(form.parts[1].id);
    ASSERT_EQ(question.Save(form.input).outcome, SaveOutcome::Saved);
    editor.QuestionAdded(0);
    ASSERT_EQ(editor.QuestionRows().size(), 1u);
    // The row shows the part's ordinal, not its key. The type falls back to the first type, 单选.
    EXPECT_EQ(editor.QuestionRows()[0].part, 2);
    EXPECT_EQ(editor.QuestionRows()[0].typeName, "单选");

    // A part that still holds a question cannot go; A can, and B's questions show ordinal 1.
    EXPECT_FALSE(editor.DeletePart(1));
    // The refusal is only a message; no confirmation is asked, so no answer is queued before it.
    EXPECT_EQ(Shown().back(), "请先取消该大题下的小题关联");
    m_prompt.AnswerNext(true);
    ASSERT_TRUE(editor.DeletePart(0));
    // Deleting A renumbers B to ordinal 1, and the question row follows.
    EXPECT_EQ(editor.QuestionRows()[0].part, 1);

    // Nothing is written until the save; then everything at once.
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Question;"), 0);
    TQuestionnaireHeader header;
    header.categoryId = 1;
    header.title = "新卷";
    // Writes the questionnaire, its parts and its questions in one go, mapping each in-memory part
    // key to the new QuestionPartID.
    EXPECT_EQ(editor.SaveHeader(header, true), SaveOutcome::Saved);
    EXPECT_TRUE(editor.Saved());
    EXPECT_EQ(
        Connection().GetTableInt("SELECT count(*) FROM Question WHERE MNO = (SELECT QuestionPartID FROM "
                                 "QuestionPart WHERE Title = 'B');"),
        1);
}

TEST_F(AuthoringEditorsTest, HeaderFaultKeepsTheWindowOpenAndClosingAsksNothingAfterwards) {
    TQuestionnaireEditor editor(Connection(), m_database.Log(), m_prompt, &m_attachments, 0);
    editor.Load();
    TQuestionnaireHeader header;
    // A title of one blank counts as empty.
    header.title = " ";
    std::optional<HeaderField> focus;
    // On failure, focus reports which field to select.
    EXPECT_EQ(editor.SaveHeader(header, true, &focus), SaveOutcome::Invalid);
    EXPECT_EQ(focus, HeaderField::Title);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"请输入问卷标题"}));
    // After a save was attempted, closing asks nothing, which the unchanged message count
    // confirms.
    EXPECT_TRUE(editor.CanClose());
    EXPECT_EQ(Shown().size(), 1u);

    TQuestionnaireEditor fresh(Connection(), m_database.Log(), m_prompt, &m_attachments, 0);
    fresh.Load();
    // A fresh window asks before closing; with no queued answer the reply is No.
    EXPECT_FALSE(fresh.CanClose());  // unanswered: No
    EXPECT_EQ(Shown().back(), "不保存问卷，直接关闭？");
}

TEST_F(AuthoringEditorsTest, EditWindowPlacesANewQuestionByItsNumber) {
    const std::int64_t id = AddQuestionnaire();
    for (int sno : {1, 3, 7}) {
        AddQuestion(id, sno);
    }
    TQuestionnaireEditor editor(Connection(), m_database.Log(), m_prompt, &m_attachments, id);
    EXPECT_EQ(editor.Load().caption, "问卷编辑 - 问卷");
    TQuestionEditor question(Connection(), m_database.Log(), m_prompt,
                             editor.QuestionSetup(EditorMode::Create));
    TQuestionForm form = question.Load();
    // The default number is one above the highest existing number: 7 + 1 = 8.
    EXPECT_EQ(form.input.sno, "8");
    form.input.sno = "5";
    form.input.title = "五";
    ASSERT_EQ(question.Save(form.input).outcome, SaveOutcome::Saved);
    editor.QuestionAdded(question.QuestionId());
    std::vector<int> numbers;
    for (const TQuestionListRow& row : editor.QuestionRows()) {
        numbers.push_back(row.sno);
    }
    // Rows stay ordered by number, so 5 lands between 3 and 7, and its row (index 2) carries the
    // new question's key.
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(editor.QuestionRows()[2].key, question.QuestionId());
}

TEST_F(AuthoringEditorsTest, EditWindowDeletesPartsAndQuestionsWithTheirQuestions) {
    const std::int64_t id = AddQuestionnaire();
    TQuestionnaireStore store(Connection());
    const std::int64_t first = store.InsertPart(id, "一", "");
    const std::int64_t second = store.InsertPart(id, "二", "");
    const std::int64_t questionId = AddQuestion(id, 1, second);
    // With a real id, deletions are written to the database straight away.
    TQuestionnaireEditor editor(Connection(), m_database.Log(), m_prompt, &m_attachments, id);
    editor.Load();
    // The question lives in the second part, so its row shows ordinal 2 until the first part goes.
    EXPECT_EQ(editor.QuestionRows()[0].part, 2);
    m_prompt.AnswerNext(true);
    ASSERT_TRUE(editor.DeletePart(0));
    EXPECT_FALSE(store.LoadPart(first));
    EXPECT_EQ(editor.QuestionRows()[0].part, 1);
    EXPECT_EQ(editor.PartRows()[0].ordinal, 1);

    AddRespondent(id);
    // With user data present, deleting a question asks first about the respondents. The No answer
    // stops the delete and leaves the row in place.
    m_prompt.AnswerNext(false);  // the respondents question
    EXPECT_FALSE(editor.DeleteQuestion(0));
    EXPECT_TRUE(store.LoadQuestion(questionId));
    // The delete needs two Yes answers: the respondent warning and the confirmation.
    m_prompt.AnswerNext(true);
    m_prompt.AnswerNext(true);
    EXPECT_TRUE(editor.DeleteQuestion(0));
    EXPECT_FALSE(store.LoadQuestion(questionId));
    EXPECT_TRUE(editor.QuestionRows().empty());
}

TEST_F(AuthoringEditorsTest, NewQuestionTakesItsDefaultsFromTheLastOne) {
    const std::int64_t id = AddQuestionnaire();
    // A questionnaire with no questions gives the blank defaults. The only part offered is 整卷, the
    // entry for the whole questionnaire.
    TQuestionEditor empty(Connection(), m_database.Log(), m_prompt, {EditorMode::Create, id, 0, nullptr});
    const TQuestionForm blank = empty.Load();
    EXPECT_EQ(blank.input.sno, "1");
    EXPECT_EQ(blank.input.score, "0");
    EXPECT_FALSE(blank.input.specialAnswer);
    EXPECT_EQ(blank.typeIndex, 0);
    ASSERT_EQ(blank.parts.size(), 1u);
    EXPECT_EQ(blank.parts[0].name, "整卷");
    EXPECT_EQ(blank.caption, "问题创建");

    AddQuestion(id, 1);
    AddQuestion(id, 2, 0, 4);
    // Two questions share number 2. The defaults take score, type and special answer from the row
    // inserted last (7.5, not 4), and the number is the highest plus one, 3.
    const std::int64_t last = AddQuestion(id, 2, 0, 7.5);
    Connection().Execute("UPDATE Question SET QuestionTypeID = 3, SpecialAnswer = 1 WHERE QuestionID = ?;",
                         {last});
    TQuestionEditor editor(Connection(), m_database.Log(), m_prompt, {EditorMode::Create, id, 0, nullptr});
    const TQuestionForm form = editor.Load();
    EXPECT_EQ(form.input.sno, "3");
    EXPECT_EQ(form.input.score, "7.5");
    EXPECT_TRUE(form.input.specialAnswer);
    EXPECT_EQ(form.types[static_cast<std::size_t>(form.typeIndex)].id, 3);
}

TEST_F(AuthoringEditorsTest, AQuestionWithoutPartIsSavedIntoTheFirstPart) {
    const std::int64_t id = AddQuestionnaire();
    const std::int64_t partId = TQuestionnaireStore(Connection()).InsertPart(id, "一", "");
    // The question is stored with MNO 0, although the questionnaire has a part.
    const std::int64_t questionId = AddQuestion(id, 1, 0);
    TQuestionEditor editor(Connection(), m_database.Log(), m_prompt,
                           {EditorMode::Edit, id, questionId, nullptr});
    const TQuestionForm form = editor.Load();
    EXPECT_EQ(form.caption, "问题编辑 - 题1");
    // A question without a part is shown as being in the first part, so saving the form unchanged
    // stores that part's id.
    EXPECT_EQ(form.partIndex, 0);
    ASSERT_EQ(editor.Save(form.input).outcome, SaveOutcome::Saved);
    EXPECT_EQ(Connection().GetTableInt("SELECT MNO FROM Question WHERE QuestionID = ?;", {questionId}),
              partId);
}

TEST_F(AuthoringEditorsTest, RespondentWarningOnlyInDatabaseMode) {
    const std::int64_t id = AddQuestionnaire();
    const std::int64_t questionId = AddQuestion(id, 1);
    AddRespondent(id);
    TQuestionEditor editor(Connection(), m_database.Log(), m_prompt,
                           {EditorMode::Edit, id, questionId, nullptr});
    TQuestionForm form = editor.Load();
    form.input.title = "改过";
    // The respondent warning goes unanswered, which counts as No. The save is declined and the
    // stored title stays "题1".
    EXPECT_EQ(editor.Save(form.input).outcome, SaveOutcome::Declined);
    EXPECT_EQ(Shown().back(),
              "已存在与该问卷相关的用户数据，编辑题目可能会造成与旧用户数据无法一致，是否继续？");
    EXPECT_EQ(Connection().GetTableString("SELECT Title FROM Question;"), "题1");

    TQuestionnaireDraft draft;
    // A draft in the setup puts the editor in memory mode, which asks nothing about respondents.
    TQuestionEditor memory(Connection(), m_database.Log(), m_prompt, {EditorMode::Create, 0, 0, &draft});
    TQuestionForm memoryForm = memory.Load();
    memoryForm.input.title = "内存";
    memoryForm.input.sno = "";
    EXPECT_EQ(memory.Save(memoryForm.input).focus, QuestionField::SNO);
    EXPECT_EQ(Shown().back(), "请输入题号");
    // The only two messages are the database-mode warning and the missing-number message, so
    // memory mode showed no warning.
    EXPECT_EQ(m_prompt.shown.size(), 2u);
}

TEST_F(AuthoringEditorsTest, FailedPublishIsShownAndTheWindowStaysOpen) {
    const std::int64_t id = AddQuestionnaire();
    // Publishing takes the questionnaire's id and title; the title becomes the default topic
    // title.
    TPublishEditor publisher(Connection(), m_database.Log(), m_prompt, m_attachments, id, "问卷");
    const TPublishForm form = publisher.Load();
    EXPECT_EQ(form.caption, "问卷上线 - 问卷");
    EXPECT_EQ(form.topicTitle, "问卷");
    EXPECT_EQ(form.topicTypes.size(), 2u);
    Connection().ExecuteScript(
        "CREATE TRIGGER NoTopics BEFORE INSERT ON Topic BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // The trigger makes the topic insert fail. Publish reports this with a single message and
    // returns false, so the window can stay open.
    EXPECT_FALSE(publisher.Publish({}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"问卷上线失败"}));
    Connection().ExecuteScript("DROP TRIGGER NoTopics;");
    // Publishing again on the same editor succeeds once the trigger is gone, and exactly one topic
    // row is stored.
    EXPECT_TRUE(publisher.Publish({}));
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Topic;"), 1);
}

TEST_F(AuthoringEditorsTest, TopicEditorRefusesAnEmptyTitle) {
    const std::int64_t id = AddQuestionnaire();
    TPublishEditor publisher(Connection(), m_database.Log(), m_prompt, m_attachments, id, "问卷");
    ASSERT_TRUE(publisher.Publish({}));
    TTopicEditor editor(Connection(), m_database.Log(), m_prompt, m_attachments, publisher.TopicId());
    TTopicForm form = editor.Load();
    EXPECT_EQ(form.caption, "上线问卷编辑 - 问卷");
    form.topic.title = " ";
    EXPECT_EQ(editor.Save(form.topic), SaveOutcome::Invalid);
    EXPECT_EQ(Shown().back(), "标题不能为空");
    EXPECT_EQ(TTopicEditor::PictureFile("/p/Web/", "Attachment/Topic/a.png"),
              "/p/Web/Attachment/Topic/a.png");
    // A relative path that climbs out of the Web folder gives an empty result instead of a file
    // path.
    EXPECT_EQ(TTopicEditor::PictureFile("/p/Web/", "../../etc/passwd"), "");
}

// Both topic windows decide the schedule the same way: what they store, or the message they show
// while storing nothing.
TEST_F(AuthoringEditorsTest, PublishingAndTopicEditorsCheckTheScheduleBeforeStoring) {
    struct Case {
        const char* start;
        const char* end;
        const char* stored;   // "start|end" as stored, NULL for no limit; nullptr when refused
        const char* refusal;  // the message shown, nullptr when accepted
    } cases[] = {
        {"", " ", "NULL|NULL", nullptr},
        {"2030-05-01", "2030-05-02 18:30:00", "2030-05-01 00:00:00|2030-05-02 18:30:00", nullptr},
        {"下周一", "", nullptr, "开始时间“下周一”不是有效的时间（yyyy-mm-dd hh:nn:ss）"},
        {"2030-05-02 08:00:00", "2030-05-01 08:00:00", nullptr, "结束时间必须晚于开始时间"},
    };
    // IFNULL turns a missing limit into the text NULL, so a single string compares both dates.
    const std::string storedTimes =
        "SELECT IFNULL(StartDate, 'NULL') || '|' || IFNULL(EndDate, 'NULL') FROM Topic WHERE TopicID = ?;";
    const std::int64_t questionnaireId = AddQuestionnaire();
    // Published once, this topic is then edited by the topic editor in every case. Stored values
    // carry over from one case to the next, which is why the refusal check compares against the
    // value read before each save.
    TPublishEditor existing(Connection(), m_database.Log(), m_prompt, m_attachments, questionnaireId, "问卷");
    ASSERT_TRUE(existing.Publish({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.end);
        TTopicRecord typed;
        typed.startDate = c.start;
        typed.endDate = c.end;

        // Cleared each round, so every check sees only this round's messages.
        m_prompt.shown.clear();
        const std::int64_t topicsBefore = Connection().GetTableInt("SELECT count(*) FROM Topic;");
        TPublishEditor publisher(Connection(), m_database.Log(), m_prompt, m_attachments, questionnaireId,
                                 "问卷");
        // Publish returns true exactly when the schedule is accepted. A blank or whitespace date
        // stores NULL, meaning no limit; a date alone gets 00:00:00.
        EXPECT_EQ(publisher.Publish(typed), c.refusal == nullptr);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(m_prompt.shown.empty());
            EXPECT_EQ(Connection().GetTableString(storedTimes, {publisher.TopicId()}), c.stored);
        } else {
            EXPECT_EQ(Shown(), (std::vector<std::string>{c.refusal}));
            // A refused schedule must not add a topic row.
            EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Topic;"), topicsBefore);
        }

        m_prompt.shown.clear();
        TTopicEditor editor(Connection(), m_database.Log(), m_prompt, m_attachments, existing.TopicId());
        TTopicForm form = editor.Load();
        const std::string before = Connection().GetTableString(storedTimes, {existing.TopicId()});
        form.topic.startDate = c.start;
        form.topic.endDate = c.end;
        if (c.refusal == nullptr) {
            EXPECT_EQ(editor.Save(form.topic), SaveOutcome::Saved);
            EXPECT_TRUE(m_prompt.shown.empty());
            EXPECT_EQ(Connection().GetTableString(storedTimes, {existing.TopicId()}), c.stored);
        } else {
            EXPECT_EQ(editor.Save(form.topic), SaveOutcome::Invalid);
            EXPECT_EQ(Shown(), (std::vector<std::string>{c.refusal}));
            EXPECT_EQ(Connection().GetTableString(storedTimes, {existing.TopicId()}), before);
        }
    }
}

}  // namespace

/*
 * Seeds an empty database with one sample quiz. Inside one transaction it checks that no
 * questionnaire exists, then inserts the questionnaire, one part, the DemoQuestions rows and a
 * topic for the questionnaire, and commits. TQuestionnaireStore returns the ids that link each
 * insert to the next.
 */
#include "core/DemoQuestionnaire.h"

#include "core/DateText.h"
#include "core/QuestionKinds.h"
#include "core/SqliteTransaction.h"
#include "core/authoring/QuestionnaireStore.h"

namespace core {

namespace {

// Each field is copied onto the authoring::TQuestion field of the same meaning in the loop below.
// inPart selects whether MNO holds the new part's id or 0, and number becomes SNO, the order
// within that group.
struct DemoQuestion {
    QuestionType type;
    int specialAnswer;
    int required;
    const char* title;
    const char* intro;
    const char* content;
    const char* answer;
    bool inPart;
    int number;
    double score;
    const char* subScore;
};

// The question outside the part is shown first (questions are ordered by part, then number), so
// it carries number 1 and the part's questions follow.
const DemoQuestion DemoQuestions[] = {
    {QuestionType::SingleChoice, 1, 3, "1 + 1 = ?", "请在反馈中写下您的算法。", "1`2`3", "B", false, 1, 10,
     ""},
    {QuestionType::SingleChoice, 0, 1, "中国的首都是哪座城市？", "", "北京`上海`广州`深圳", "A", true, 2, 10,
     ""},
    {QuestionType::MultipleChoice, 0, 1, "下列哪些是编程语言？", "可以选择多项；只选对一部分得 5 分。",
     "C++`HTML`Python`JPEG", "A`C", true, 3, 10, "5"},
    {QuestionType::SpecialSingleChoice, 1, 0, "您对这份问卷的满意程度？", "", "非常满意`满意`一般`不满意", "",
     true, 4, 10, "10`8`5`0"},
};

}  // namespace

bool AddDemoQuestionnaire(TSqliteConnection& connection) {
    TTransaction transaction(connection);
    // The count is read inside the transaction, so the check and the inserts form one unit. A
    // second call finds the first sample and adds nothing.
    if (connection.GetTableInt("SELECT count(*) FROM Questionnaire;") > 0) {
        return false;
    }
    // The time is taken once, so the questionnaire and the topic get the same creation date.
    const std::string now = NowText();
    authoring::TQuestionnaireStore store(connection);
    const std::int64_t questionnaireId =
        store.InsertQuestionnaire({2, "示例问卷：常识小测验", "欢迎参加这个小测验，共四道题，满分 40 分。",
                                   "30 分以上为优秀，20 分以上为良好。", 40, now});
    const std::int64_t partId = store.InsertPart(questionnaireId, "第一部分：选择题", "请根据题目选择答案。");
    for (const DemoQuestion& q : DemoQuestions) {
        authoring::TQuestion question;
        question.QuestionTypeID = QuestionTypeId(q.type);
        question.SpecialAnswer = q.specialAnswer;
        question.Required = q.required;
        question.Title = q.title;
        question.Intro = q.intro;
        question.Content = q.content;
        question.Answer = q.answer;
        // 0 in MNO marks a question outside every part. That is why only the first demo question,
        // listed with number 1, is shown before the part.
        question.MNO = q.inPart ? static_cast<int>(partId) : 0;
        question.SNO = q.number;
        question.Score = q.score;
        question.SubScore = q.subScore;
        store.InsertQuestion(questionnaireId, question);
    }
    // The four bound values fill the placeholders in order: questionnaire id, title, note and
    // creation date. TopicTypeID, CanRepost, MarkByHand and Active are fixed in the SQL.
    connection.Execute(
        "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, Note, "
        "Evaluation, CreateDate, Active) VALUES (1, ?, 0, 1, 0, ?, ?, '', ?, 1);",
        {questionnaireId, std::string("常识小测验"), std::string("一个示例：四道题，匿名参加。"), now});
    // Commit is reached only after every insert above has returned. An exception from any of them
    // leaves this line unrun.
    transaction.Commit();
    return true;
}

}  // namespace core

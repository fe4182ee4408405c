#include "core/DemoQuestionnaire.h"

#include "core/DateText.h"

namespace core {

namespace {

struct DemoQuestion {
    int type;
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
    {1, 1, 3, "1 + 1 = ?", "请在反馈中写下您的算法。", "1`2`3", "B", false, 1, 10, ""},
    {1, 0, 1, "中国的首都是哪座城市？", "", "北京`上海`广州`深圳", "A", true, 2, 10, ""},
    {2, 0, 1, "下列哪些是编程语言？", "可以选择多项；只选对一部分得 5 分。", "C++`HTML`Python`JPEG", "A`C",
     true, 3, 10, "5"},
    {3, 1, 0, "您对这份问卷的满意程度？", "", "非常满意`满意`一般`不满意", "", true, 4, 10, "10`8`5`0"},
};

}  // namespace

bool AddDemoQuestionnaire(TSqliteConnection& connection) {
    TTransaction transaction(connection);
    if (connection.GetTableInt("SELECT count(*) FROM Questionnaire;") > 0) {
        return false;
    }
    const std::string now = NowText();
    connection.Execute(
        "INSERT INTO Questionnaire (CategoryID, Title, Content, Evaluation, Score, CreateDate) VALUES (2, ?, "
        "?, ?, "
        "40, ?);",
        {std::string("示例问卷：常识小测验"), std::string("欢迎参加这个小测验，共四道题，满分 40 分。"),
         std::string("30 分以上为优秀，20 分以上为良好。"), now});
    const std::int64_t questionnaireId = connection.LastInsertRowId();
    connection.Execute(
        "INSERT INTO QuestionPart (QuestionnaireID, Title, Intro) VALUES (?, ?, ?);",
        {questionnaireId, std::string("第一部分：选择题"), std::string("请根据题目选择答案。")});
    const std::int64_t partId = connection.LastInsertRowId();
    for (const DemoQuestion& q : DemoQuestions) {
        connection.Execute(
            "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
            "Title, "
            "Intro, Content, Answer, MNO, SNO, Score, SubScore) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, "
            "?);",
            {questionnaireId, std::int64_t{q.type}, std::int64_t{q.specialAnswer}, std::int64_t{q.required},
             std::string(q.title), std::string(q.intro), std::string(q.content), std::string(q.answer),
             q.inPart ? partId : std::int64_t{0}, std::int64_t{q.number}, q.score, std::string(q.subScore)});
    }
    connection.Execute(
        "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, Note, "
        "Evaluation, CreateDate, Active) VALUES (1, ?, 0, 1, 0, ?, ?, '', ?, 1);",
        {questionnaireId, std::string("常识小测验"), std::string("一个示例：四道题，匿名参加。"), now});
    transaction.Commit();
    return true;
}

}  // namespace core

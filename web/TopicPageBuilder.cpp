#include "web/TopicPageBuilder.h"

#include "core/Encodings.h"
#include "core/TextHelpers.h"
#include "web/Questionnaire.h"

namespace web {

namespace {

constexpr const char* PartColumns = "SELECT QuestionnaireID, QuestionPartID, Title, Intro FROM QuestionPart ";
constexpr const char* PartOrder = " ORDER BY QuestionnaireID, QuestionPartID";
// QuestionID breaks ties of equal MNO and SNO, which keeps them in the order they were stored.
constexpr const char* QuestionColumns =
    "SELECT QuestionnaireID, QuestionID, QuestionTypeID, SpecialAnswer, Required, Title, Intro, Content, "
    "MNO, SNO, "
    "Answer, Score, SubScore FROM Question ";
constexpr const char* QuestionOrder = " ORDER BY QuestionnaireID, MNO, SNO, QuestionID";
constexpr const char* OfActiveTopics =
    "WHERE QuestionnaireID IN (SELECT QuestionnaireID FROM Topic WHERE Active = 1)";

}  // namespace

TTopicPageBuilder::TTopicPageBuilder(const TQuestionnaire& engine) : m_engine(engine) {}

TTopicPageBuilder::TRows TTopicPageBuilder::ReadRows(core::TSqliteConnection& connection,
                                                     std::int64_t questionnaireId) {
    std::map<std::int64_t, TRows> rows;
    const core::SqlParams byQuestionnaire{questionnaireId};
    ReadParts(*connection.GetTable(std::string(PartColumns) + "WHERE QuestionnaireID = ?" + PartOrder,
                                   byQuestionnaire),
              rows);
    ReadQuestions(
        *connection.GetTable(std::string(QuestionColumns) + "WHERE QuestionnaireID = ?" + QuestionOrder,
                             byQuestionnaire),
        rows);
    return std::move(rows[questionnaireId]);
}

std::map<std::int64_t, TTopicPageBuilder::TRows> TTopicPageBuilder::ReadActiveRows(
    core::TSqliteConnection& connection) {
    std::map<std::int64_t, TRows> rows;
    ReadParts(*connection.GetTable(std::string(PartColumns) + OfActiveTopics + PartOrder), rows);
    ReadQuestions(*connection.GetTable(std::string(QuestionColumns) + OfActiveTopics + QuestionOrder), rows);
    return rows;
}

void TTopicPageBuilder::ReadParts(core::TSqliteTable& table, std::map<std::int64_t, TRows>& rows) {
    for (; !table.Eof(); table.Next()) {
        rows[table.FieldAsInteger(0)].Parts.push_back(
            {table.FieldAsInteger(1), table.FieldAsString(2), table.FieldAsString(3)});
    }
}

void TTopicPageBuilder::ReadQuestions(core::TSqliteTable& table, std::map<std::int64_t, TRows>& rows) {
    for (; !table.Eof(); table.Next()) {
        TQuestion question;
        question.QuestionID = table.FieldAsInteger(1);
        question.QuestionType = TQuestionnaire::QuestionTypeCode(table.FieldAsInteger(2));
        question.SpecialAnswer = static_cast<int>(table.FieldAsInteger(3));
        question.Required = static_cast<int>(table.FieldAsInteger(4));
        question.Title = table.FieldAsString(5);
        question.Intro = table.FieldAsString(6);
        question.Content = table.FieldAsString(7);
        question.MNO = table.FieldAsInteger(8);
        question.SNO = table.FieldAsString(9);
        question.Answer = table.FieldAsString(10);
        question.Score = table.FieldAsDouble(11);
        question.SubScore = table.FieldAsString(12);
        rows[table.FieldAsInteger(0)].Questions.push_back(std::move(question));
    }
}

std::string TTopicPageBuilder::Build(TTopic& topic, const TRows& rows) {
    topic.Questions = rows.Questions;
    std::vector<TMNO> parts(1);  // part 0: the questions outside any part, without a heading
    parts.insert(parts.end(), rows.Parts.begin(), rows.Parts.end());

    m_body = "<table><tr><td>";
    m_checks.clear();
    if (!topic.Content.empty()) {
        m_body += topic.Content + "<br><br>";
    }
    // Questions whose part does not exist match no part here and are left off the page; they
    // keep their place in Questions, so the stored answer columns stay aligned.
    for (const TMNO& part : parts) {
        if (part.QuestionPartID != 0) {
            AppendPartHeading(part);
        }
        for (const TQuestion& question : topic.Questions) {
            if (question.MNO == part.QuestionPartID) {
                AppendQuestion(question);
            }
        }
    }
    AppendFormEnd(topic);
    return TQuestionnaire::FillTemplate(
        m_engine.Template("Topic.htm"),
        {{"#标题#", topic.QuestionnaireTitle}, {"#内容#", m_body}, {"#表单验证#", m_checks}});
}

void TTopicPageBuilder::AppendPartHeading(const TMNO& part) {
    m_body += "<b>" + part.Title + "</b><br>";
    if (!part.Intro.empty()) {
        m_body += part.Intro + "<br>";
    }
    m_body += "<br>";
}

void TTopicPageBuilder::AppendQuestion(const TQuestion& question) {
    const std::string id = std::to_string(question.QuestionID);
    const std::string choiceField = "QuestionID-" + id;
    const std::string textField = "SpecialAnswer-" + id;

    m_body += question.SNO + "、" + question.Title;
    if (question.Required >= 1 && question.Required <= 3) {
        m_body += " <img src=\"" +
                  m_engine.TemplateUrl("Required" + std::to_string(question.Required) + ".gif") +
                  "\" border=0>";
        if (core::RequiresChoice(question.Required)) {
            m_checks += "if(validate_checkbox(\"" + choiceField + "\",\"第【" + question.SNO +
                        "】题必选\")==false){document.getElementById(\"" + choiceField +
                        "\").focus();return false;};\r\n";
        }
    }
    m_body += "<br>";
    if (!question.Intro.empty()) {
        m_body += question.Intro + "<br>";
    }
    AppendOptions(question, choiceField);
    if (question.SpecialAnswer == 1) {
        m_body += "<br><textarea rows=\"2\" cols=\"80\" id=\"" + textField + "\" name=\"" + textField +
                  "\"></textarea>";
        if (core::RequiresFreeText(question.Required)) {
            m_checks += "if(validate_text(\"" + textField + "\",\"第【" + question.SNO +
                        "】题必填\")==false){document.getElementById(\"" + textField +
                        "\").focus();return false;};\r\n";
        }
    }
    m_body += "<br><br>";
}

void TTopicPageBuilder::AppendOptions(const TQuestion& question, const std::string& fieldName) {
    const core::TSArray options = core::ReadOptions(question.Content);
    for (std::size_t k = 0; k < options.size(); ++k) {
        const std::string letter = core::OptionLetter(static_cast<int>(k));
        const char* input = nullptr;
        if (question.QuestionType == 1 || question.QuestionType == 3) {
            input = "<input type=\"radio\" value=\"";
        } else if (question.QuestionType == 2) {
            input = "<input type=\"checkbox\" value=\"";
        }
        if (input == nullptr) {
            m_body += options[k] + "  ";
            continue;
        }
        // All inputs of one question share one id, so a failed check can focus the first.
        m_body += input + letter + "\" id=\"" + fieldName + "\" name=\"" + fieldName + "\">" + letter + "." +
                  options[k] + " ";
    }
}

void TTopicPageBuilder::AppendFormEnd(const TTopic& topic) {
    m_body +=
        "</td></tr><input type=\"hidden\" id=\"TopicID\" name=\"TopicID\" value=\"" +
        std::to_string(topic.TopicID) +
        "\"><input type=\"hidden\" id=\"TopicIndex\" name=\"TopicIndex\" value=\"" +
        std::to_string(topic.Index) +
        "\"><input type=\"hidden\" id=\"IP\" name=\"IP\"><tr><td align=\"center\" height=\"50\"><input "
        "type=\"submit\" value=\"提交\" name=\"btnSubmit\" onclick=\"return check()\"> <input type=\"reset\" "
        "value=\"清除\" name=\"btnReset\"></td></tr></table>";
}

}  // namespace web

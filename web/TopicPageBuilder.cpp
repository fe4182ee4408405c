#include "web/TopicPageBuilder.h"

#include <map>
#include <optional>
#include <string_view>

#include "core/Encodings.h"
#include "core/Gbk.h"
#include "core/ListText.h"
#include "core/QuestionKinds.h"
#include "core/TextEscaping.h"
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

// Appends the pieces one after the other; a page is built of many small pieces, and chains of
// operator+ would make a string for each step.
template <typename... Pieces>
void Append(std::string& text, const Pieces&... pieces) {
    (text.append(std::string_view(pieces)), ...);
}

// The text of the required pictures of Required 1 to 3.
constexpr const char* RequiredMarks[3] = {"必选", "必填", "必选必填"};

}  // namespace

TTopicPageBuilder::TTopicPageBuilder(const TQuestionnaire& engine)
    : m_engine(engine),
      m_requiredPictures{engine.TemplateUrl("Required1.gif"), engine.TemplateUrl("Required2.gif"),
                         engine.TemplateUrl("Required3.gif")} {}

TTopicPageBuilder::TRows TTopicPageBuilder::ReadRows(core::TSqliteConnection& connection,
                                                     std::int64_t questionnaireId) {
    TRows found;
    ReadQuestionnaires(connection, "WHERE QuestionnaireID = ?", {questionnaireId},
                       [&found](std::int64_t, TStoredRows& rows) { found = rows.Decode(); });
    return found;
}

void TTopicPageBuilder::ReadActiveRows(core::TSqliteConnection& connection,
                                       const TQuestionnaireHandler& onQuestionnaire) {
    ReadQuestionnaires(connection, OfActiveTopics, {}, onQuestionnaire);
}

// The parts are few and all held; the questions come in QuestionnaireID order, so each
// questionnaire is handed on as soon as its last question is read.
void TTopicPageBuilder::ReadQuestionnaires(core::TSqliteConnection& connection, const std::string& where,
                                           const core::SqlParams& params,
                                           const TQuestionnaireHandler& onQuestionnaire) {
    std::map<std::int64_t, TStoredRows> parts;
    connection.ForEachRow(std::string(PartColumns) + where + PartOrder, params,
                          [&parts](core::TSqliteRow& row) { parts[row.Integer(0)].AddPart(row); });
    TStoredRows current;
    std::optional<std::int64_t> currentId;
    connection.ForEachRow(std::string(QuestionColumns) + where + QuestionOrder, params,
                          [&](core::TSqliteRow& row) {
                              const std::int64_t questionnaireId = row.Integer(0);
                              if (currentId != questionnaireId) {
                                  if (currentId) {
                                      onQuestionnaire(*currentId, current);
                                  }
                                  // A questionnaire's rows begin with its parts, when it has any.
                                  current = TStoredRows();
                                  if (const auto found = parts.find(questionnaireId); found != parts.end()) {
                                      current = std::move(found->second);
                                      parts.erase(found);
                                  }
                                  currentId = questionnaireId;
                              }
                              current.AddQuestion(row);
                          });
    if (currentId) {
        onQuestionnaire(*currentId, current);
    }
    // Questionnaires with parts but no questions.
    for (auto& [questionnaireId, itsParts] : parts) {
        onQuestionnaire(questionnaireId, itsParts);
    }
}

void TTopicPageBuilder::TStoredRows::AddPart(core::TSqliteRow& row) {
    TStoredPart part;
    part.QuestionPartID = row.Integer(1);
    part.Title = Keep(row, 2);
    part.Intro = Keep(row, 3);
    m_parts.push_back(part);
}

// Values are read as their columns are declared, as a result table reads them: SNO is a whole
// number (a stored "1.5" reads as 1), Score a real number.
void TTopicPageBuilder::TStoredRows::AddQuestion(core::TSqliteRow& row) {
    TStoredQuestion question;
    question.QuestionID = row.Integer(1);
    question.QuestionTypeID = row.Integer(2);
    question.SpecialAnswer = row.Integer(3);
    question.Required = row.Integer(4);
    question.Title = Keep(row, 5);
    question.Intro = Keep(row, 6);
    question.Content = Keep(row, 7);
    question.MNO = row.Integer(8);
    if (!row.IsNull(9)) {
        question.SNO = row.Integer(9);
    }
    question.Answer = Keep(row, 10);
    question.Score = row.Real(11);
    question.SubScore = Keep(row, 12);
    m_questions.push_back(question);
}

TTopicPageBuilder::TStoredRows::TField TTopicPageBuilder::TStoredRows::Keep(core::TSqliteRow& row,
                                                                            int column) {
    const std::string_view stored = row.StoredText(column);
    const TField field{m_text.size(), stored.size()};
    m_text.append(stored);
    return field;
}

std::string TTopicPageBuilder::TStoredRows::Text(TField field) const {
    return core::GbkToUtf8Lenient(std::string_view(m_text).substr(field.Offset, field.Length));
}

TTopicPageBuilder::TRows TTopicPageBuilder::TStoredRows::Decode() const {
    TRows rows;
    rows.Parts.reserve(m_parts.size());
    for (const TStoredPart& stored : m_parts) {
        rows.Parts.push_back({stored.QuestionPartID, Text(stored.Title), Text(stored.Intro)});
    }
    rows.Questions.reserve(m_questions.size());
    for (const TStoredQuestion& stored : m_questions) {
        TQuestion question;
        question.QuestionID = stored.QuestionID;
        question.QuestionType = core::QuestionTypeCode(stored.QuestionTypeID);
        question.SpecialAnswer = static_cast<int>(stored.SpecialAnswer);
        question.Required = static_cast<int>(stored.Required);
        question.Title = Text(stored.Title);
        question.Intro = Text(stored.Intro);
        question.Content = Text(stored.Content);
        question.MNO = stored.MNO;
        question.SNO = stored.SNO ? std::to_string(*stored.SNO) : std::string();
        question.Answer = Text(stored.Answer);
        question.Score = stored.Score;
        question.SubScore = Text(stored.SubScore);
        rows.Questions.push_back(std::move(question));
    }
    return rows;
}

std::string TTopicPageBuilder::Build(TTopic& topic, const TRows& rows) {
    // Titles, introductions and options are on the page once it is built: the cache keeps only what
    // grading a post reads.
    topic.Questions.clear();
    for (const TQuestion& question : rows.Questions) {
        topic.Questions.Add(question);
    }
    topic.Questions.ShrinkToFit();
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
        for (const TQuestion& question : rows.Questions) {
            if (question.MNO == part.QuestionPartID) {
                AppendQuestion(question);
            }
        }
    }
    AppendFormEnd(topic);
    return TQuestionnaire::FillTemplate(
        m_engine.Template("Topic.htm"),
        // The browser's title names the topic a respondent chose from the list; the heading keeps
        // the questionnaire's title, which may carry its author's markup.
        {{"#标题#", topic.QuestionnaireTitle},
         {"#话题标题#", core::HtmlEscape(topic.TopicTitle)},
         {"#内容#", m_body},
         {"#表单验证#", m_checks}});
}

void TTopicPageBuilder::AppendPartHeading(const TMNO& part) {
    m_body += "<b>" + part.Title + "</b><br>";
    if (!part.Intro.empty()) {
        m_body += part.Intro + "<br>";
    }
    m_body += "<br>";
}

// Each question is a fieldset named by its legend (number, title and the required mark), so a
// screen reader announces the question with every option; each option is a label around its input,
// so tapping the text chooses it.
void TTopicPageBuilder::AppendQuestion(const TQuestion& question) {
    const std::string id = std::to_string(question.QuestionID);
    const std::string choiceField = "QuestionID-" + id;
    const std::string textField = "SpecialAnswer-" + id;

    Append(m_body, "<fieldset class=\"q\"><legend>", question.SNO, "、", question.Title);
    if (question.Required >= 1 && question.Required <= 3) {
        Append(m_body, " <img src=\"", m_requiredPictures[question.Required - 1], "\" alt=\"",
               RequiredMarks[question.Required - 1], "\" border=0>");
        // The options have ids of their own, so a refused check focuses the first input by name.
        if (core::RequiresChoice(question.Required)) {
            Append(m_checks, "if(validate_checkbox(\"", choiceField, "\",\"第【", question.SNO,
                   "】题必选\")==false){document.getElementsByName(\"", choiceField,
                   "\")[0].focus();return false;};\r\n");
        }
    }
    m_body += "</legend>";
    if (!question.Intro.empty()) {
        Append(m_body, question.Intro, "<br>");
    }
    AppendOptions(question, choiceField);
    if (question.SpecialAnswer == 1) {
        Append(m_body, "<label class=\"fb\" for=\"", textField, "\">第 ", question.SNO,
               // An essay (no options) is answered in the text alone: a larger box.
               question.Content.empty() ? " 题回答</label><textarea rows=\"10\" cols=\"80\" id=\""
                                        : " 题反馈</label><textarea rows=\"2\" cols=\"80\" id=\"",
               textField, "\" name=\"", textField, "\"></textarea>");
        if (core::RequiresFreeText(question.Required)) {
            Append(m_checks, "if(validate_text(\"", textField, "\",\"第【", question.SNO,
                   "】题必填\")==false){document.getElementById(\"", textField,
                   "\").focus();return false;};\r\n");
        }
    }
    m_body += "</fieldset>";
}

void TTopicPageBuilder::AppendOptions(const TQuestion& question, const std::string& fieldName) {
    const char* input = nullptr;
    switch (core::KindOf(question.QuestionType).input) {
        case core::ChoiceInput::None:
            break;
        case core::ChoiceInput::One:
            input = "<label class=\"opt\"><input type=\"radio\" value=\"";
            break;
        case core::ChoiceInput::Many:
            input = "<label class=\"opt\"><input type=\"checkbox\" value=\"";
            break;
    }
    const core::TSArray options = core::ReadOptions(question.Content);
    for (std::size_t k = 0; k < options.size(); ++k) {
        if (input == nullptr) {
            Append(m_body, options[k], "  ");
            continue;
        }
        const std::string letter = core::OptionLetter(static_cast<int>(k));
        // The id counts the options from 1: past the 26th the letter is empty.
        Append(m_body, input, letter, "\" id=\"", fieldName, "-", std::to_string(k + 1), "\" name=\"",
               fieldName, "\">", letter, ".", options[k], "</label> ");
    }
}

void TTopicPageBuilder::AppendFormEnd(const TTopic& topic) {
    m_body +=
        "</td></tr><input type=\"hidden\" id=\"TopicID\" name=\"TopicID\" value=\"" +
        std::to_string(topic.TopicID) +
        "\"><input type=\"hidden\" id=\"TopicIndex\" name=\"TopicIndex\" value=\"" + TopicIndexPlaceholder +
        "\"><input type=\"hidden\" id=\"PageStamp\" name=\"PageStamp\" value=\"" + PageStampPlaceholder +
        "\"><input type=\"hidden\" id=\"IP\" name=\"IP\"><tr><td align=\"center\" height=\"50\"><input "
        "type=\"submit\" value=\"提交\" name=\"btnSubmit\" onclick=\"return check()\"> <input type=\"reset\" "
        "value=\"清除\" name=\"btnReset\"></td></tr></table>";
}

}  // namespace web

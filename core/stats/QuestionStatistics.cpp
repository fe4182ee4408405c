/*
 * Reads question rows, counts how a topic's respondents answered them, and turns the counts into a
 * small HTML view, bar data and pie slices. A question's answerPosition is its index in the
 * AnswerOrder ordering of its questionnaire, and that index selects its item in the topic's answer
 * tally and in each stored answer list. ChoiceCounter does the choice counting from the tally;
 * CountFreeText then adds typed-answer counts and hand-given marks for questions without choices.
 * LoadQuestionStatistics does this for one question and CountTopicQuestions for all of a topic's
 * questions, each inside one transaction.
 */
#include "core/stats/QuestionStatistics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/ListText.h"
#include "core/NumberText.h"
#include "core/SqliteTransaction.h"
#include "core/stats/TopicAnswerTally.h"

namespace core {

namespace {

// Columns of a question row, with its type's name and its part's title.
constexpr const char* QuestionColumns =
    "SELECT q.QuestionID, q.QuestionnaireID, q.QuestionTypeID, COALESCE(y.Name, '') AS TypeName, q.Content, "
    "q.Title, q.Intro, q.SNo, COALESCE(q.MNo, 0) AS MNo, q.Score, q.SubScore, q.Answer, "
    "COALESCE(q.SpecialAnswer, 0) AS FreeTextBox, "
    "COALESCE(p.Title, '') AS PartTitle FROM Question q "
    "LEFT JOIN QuestionType y ON y.QuestionTypeID = q.QuestionTypeID "
    "LEFT JOIN QuestionPart p ON p.QuestionPartID = q.MNo ";
// The order of the items of a stored answer list, as the scoring writes them.
constexpr const char* AnswerOrder = " ORDER BY q.MNo, q.SNo, q.QuestionID";

QuestionRecord ReadQuestion(const TSqliteTable& row) {
    QuestionRecord question;
    question.id = row.FieldAsInteger("QuestionID");
    question.questionnaireId = row.FieldAsInteger("QuestionnaireID");
    question.type = QuestionTypeCode(row.FieldAsInteger("QuestionTypeID"));
    question.typeName = row.FieldAsString("TypeName");
    question.choices = ReadOptions(row.FieldAsString("Content"));
    question.title = row.FieldAsString("Title");
    question.intro = row.FieldAsString("Intro");
    question.sno = row.FieldAsString("SNo");
    question.mno = row.FieldAsInteger("MNo");
    question.partTitle = row.FieldAsString("PartTitle");
    question.scoreText = row.FieldAsString("Score");
    question.subScore = row.FieldAsString("SubScore");
    question.answer = row.FieldAsString("Answer");
    question.freeTextBox = row.FieldAsInteger("FreeTextBox") == 1;
    // Only kinds that class answers get correct letters; with none, ChoiceControl draws no form
    // controls.
    if (KindOf(question.type).marked) {
        question.correctLetters = ReadList(question.answer);
    }
    return question;
}

double ScoreValue(const QuestionRecord& question) {
    // Score text that is not a number counts as 0, which makes IsEssay false.
    return IsNumber(question.scoreText) ? std::strtod(question.scoreText.c_str(), nullptr) : 0;
}

// The free-text questions among `questions` counted over the topic's stored evaluations (the same
// rows the choice tally reads), with the marks given to them: the one count the statistics window,
// its charts and the reports share. An evaluation stored before the question was added (its answer
// list too short) is not counted, as for choices.
void CountFreeText(TSqliteConnection& connection, std::int64_t topicId,
                   const std::vector<const QuestionRecord*>& questions, std::vector<ChoiceCounts*>& counts) {
    // Without free-text questions no query runs and no count is flagged as free text.
    if (questions.empty()) {
        return;
    }
    // counts pairs with questions by index. Every entry is flagged before counting, so a question
    // nobody answered still shows its free-text slices.
    for (ChoiceCounts* count : counts) {
        count->freeText = true;
    }
    std::map<std::pair<std::int64_t, std::int64_t>, double> marks;
    // Marks are read only when the AnswerMark table exists; otherwise the map stays empty and no
    // answer counts as marked.
    if (connection.GetTableInt(
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'AnswerMark'") > 0) {
        connection.ForEachTableRow(
            "SELECT m.UserEvaluationID, m.QuestionID, m.Points FROM AnswerMark m JOIN UserEvaluation e ON "
            "e.UserEvaluationID = m.UserEvaluationID JOIN JoinUser j ON j.JoinUserID = e.JoinUserID WHERE "
            "j.TopicID = ?",
            {topicId}, [&](const TSqliteTable& row) {
                // Marks are keyed by evaluation and question, and a second mark for the same pair
                // replaces the first.
                marks[{row.FieldAsInteger(0), row.FieldAsInteger(1)}] = row.FieldAsDouble(2);
            });
    }
    connection.ForEachTableRow(
        "SELECT e.UserEvaluationID, e.Answer, e.SpecialAnswer FROM UserEvaluation e JOIN JoinUser j ON "
        "j.JoinUserID = e.JoinUserID WHERE j.TopicID = ?",
        {topicId}, [&](const TSqliteTable& row) {
            const std::size_t items = ReadList(row.FieldAsString(1)).size();
            const TSArray texts = ReadList(row.FieldAsString(2));
            for (std::size_t k = 0; k < questions.size(); ++k) {
                const std::size_t position = questions[k]->answerPosition;
                // Example: an answer list of 3 items covers positions 0 to 2, so a question at
                // position 3 is skipped for that evaluation.
                if (items < position + 1) {
                    continue;
                }
                // Only text that is not blank after trimming counts as answered, and a missing
                // text item counts as not answered.
                const bool typed = position < texts.size() && !Trim(texts[position]).empty();
                ChoiceCounts& count = *counts[k];
                (typed ? count.answered : count.notAnswered) += 1;
                const auto mark = marks.find({row.FieldAsInteger(0), questions[k]->id});
                // A mark is counted only for a typed answer to an essay, so marks on blank answers
                // or on unscored questions are ignored.
                if (typed && mark != marks.end() && IsEssay(*questions[k])) {
                    count.marked += 1;
                    count.points += mark->second;
                }
            }
        });
}

std::string ChoiceControl(const QuestionRecord& question, std::size_t position) {
    if (question.correctLetters.empty()) {
        return {};
    }
    const auto isCorrect = [&](const std::string& letter) {
        return LetterIndex(letter) == static_cast<int>(position);
    };
    switch (KindOf(question.type).input) {
        case ChoiceInput::None:
            return {};
        case ChoiceInput::One:
            // Only the first correct letter counts for a single choice.
            return isCorrect(question.correctLetters.front()) ? "<input type=\"radio\" checked>"
                                                              : "<input type=\"radio\">";
        case ChoiceInput::Many:
            return std::any_of(question.correctLetters.begin(), question.correctLetters.end(), isCorrect)
                       ? "<input type=\"checkbox\" checked>"
                       : "<input type=\"checkbox\">";
    }
    return {};
}

}  // namespace

std::string ResolveImageSources(std::string html, const std::string& prefix, const std::string& replacement) {
    const std::string pattern = "src=\"" + prefix;
    const auto lower = [](const std::string& text) { return LowerAscii(text); };
    const std::string lowerPattern = lower(pattern);
    std::string lowerHtml = lower(html);
    std::string out;
    std::size_t start = 0;
    // Matches are found in a lowered copy and their offsets are used on html, so the lowering must
    // keep every byte in place. The text between matches is copied from the original, which keeps
    // its case.
    for (std::size_t found = lowerHtml.find(lowerPattern); found != std::string::npos;
         found = lowerHtml.find(lowerPattern, start)) {
        out.append(html, start, found - start);
        // With an empty prefix every src=" gets the replacement put in front: src="./a.png"
        // becomes src="U./a.png" for replacement U.
        out += "src=\"" + replacement;
        // The search resumes after the matched pattern in the lowered copy, so inserted
        // replacement text is never searched.
        start = found + pattern.size();
    }
    out.append(html, start, std::string::npos);
    return out;
}

std::string ScoreLabel(const QuestionRecord& question) {
    const std::string label = QuestionScoreText(question.type, question.scoreText, question.subScore);
    return label.empty() || label == "0" ? std::string() : "(" + label + ")";
}

std::string QuestionCaption(const QuestionRecord& question) {
    const std::string rest = "[" + question.typeName + "] " + ScoreLabel(question);
    // The part title is shown only for a question in a named part.
    return question.partTitle.empty() ? "答题统计 - " + rest
                                      : "答题统计 - " + question.partTitle + " - " + rest;
}

std::string QuestionViewHtml(const QuestionRecord& question, const std::string& webFolderUrl) {
    std::string html = "<b>" + question.sno + "、" + question.title + "<br>";
    if (!question.intro.empty()) {
        html += question.intro + "<br>";
    }
    html += "</b>";
    switch (KindOf(question.type).input) {
        case ChoiceInput::None:
            break;
        case ChoiceInput::One:
        case ChoiceInput::Many:
            // Each choice line holds its control (if any), its letter, a dot and its text; kinds
            // without input show only the title block.
            for (std::size_t k = 0; k < question.choices.size(); ++k) {
                html += ChoiceControl(question, k) + OptionLetter(static_cast<int>(k)) + "." +
                        question.choices[k] + "<br>";
            }
            break;
    }
    // An empty prefix makes every image source, not only relative ones, start with webFolderUrl.
    return ResolveImageSources(std::move(html), "", webFolderUrl);
}

std::vector<ChartPoint> ChoiceBars(const QuestionRecord& question, const ChoiceCounts& counts) {
    std::vector<ChartPoint> bars;
    for (std::size_t k = 0; k < question.choices.size(); ++k) {
        // perChoice is indexed by choice position, and the counter was sized with the same number
        // of choices, so each k is in range.
        bars.push_back(
            {OptionLetter(static_cast<int>(k)), static_cast<double>(counts.perChoice[k]), AutomaticColor});
    }
    return bars;
}

bool ClassesRightAndWrong(const QuestionRecord& question) {
    // A missing score reads as 0: such a question shows no right/wrong mark either.
    const bool scored = IsNumber(question.scoreText) && std::strtod(question.scoreText.c_str(), nullptr) != 0;
    return scored && KindOf(question.type).marked;
}

bool IsFreeTextQuestion(const QuestionRecord& question) {
    return question.choices.empty() && question.freeTextBox;
}

bool IsEssay(const QuestionRecord& question) {
    return IsFreeTextQuestion(question) && ScoreValue(question) > 0;
}

double AveragePoints(const ChoiceCounts& counts) {
    // The mean is rounded to hundredths: 10 points over 3 marks gives 3.333…, which becomes 3.33.
    return counts.marked == 0 ? 0
                              : std::round(counts.points / static_cast<double>(counts.marked) * 100) / 100;
}

std::string MarksSummary(const QuestionRecord& question, const ChoiceCounts& counts) {
    if (!IsEssay(question)) {
        return {};
    }
    std::string text = "已批改 " + std::to_string(counts.marked) + " 份";
    // The totals and the mean show only once at least one mark has been given.
    if (counts.marked > 0) {
        text += "，共 " + FormatNumber(counts.points) + " 分，平均 " + FormatNumber(AveragePoints(counts)) +
                " 分";
    }
    return text;
}

std::vector<ChartPoint> ResultSlices(const QuestionRecord& question, const ChoiceCounts& counts) {
    const auto value = [](std::int64_t count) { return static_cast<double>(count); };
    if (counts.freeText) {
        if (IsEssay(question)) {
            // Waiting papers are those answered but not yet marked, that is, answered minus
            // marked.
            return {{"已批改", value(counts.marked), SliceGreen},
                    {"待批改", value(counts.answered - counts.marked), SliceYellow},
                    {"未答", value(counts.notAnswered), SliceWhite}};
        }
        return {{"已答", value(counts.answered), SliceGreen},
                {"未答", value(counts.notAnswered), SliceWhite}};
    }
    // Questions that are unscored, or of a kind that is not marked, split only into chosen and not
    // chosen.
    if (!ClassesRightAndWrong(question)) {
        return {{"已选", value(counts.chosen), SliceGreen}, {"未选", value(counts.notChosen), SliceWhite}};
    }
    std::vector<ChartPoint> slices{{"正确", value(counts.correct), SliceGreen}};
    switch (KindOf(question.type).input) {
        // Only multiple choice has a missed slice, since only CountMultiple counts partly correct
        // answers.
        case ChoiceInput::Many:
            slices.push_back({"漏选", value(counts.missed), SliceYellow});
            break;
        case ChoiceInput::None:
        case ChoiceInput::One:
            break;
    }
    slices.push_back({"错误", value(counts.wrong), SliceRed});
    slices.push_back({"未选", value(counts.notChosen), SliceWhite});
    return slices;
}

QuestionStatistics LoadQuestionStatistics(TSqliteConnection& connection, std::int64_t topicId,
                                          std::int64_t questionId, const std::string& webFolderUrl) {
    QuestionStatistics result;
    result.caption = "答题统计";
    TTransaction transaction(connection);
    const auto row =
        connection.GetTable(std::string(QuestionColumns) + "WHERE q.QuestionID = ?", {questionId});
    // An unknown question returns found as false, with the plain caption and no counts.
    if (row->RowCount() == 0) {
        transaction.Commit();
        return result;
    }
    result.found = true;
    QuestionRecord& question = result.question;
    question = ReadQuestion(*row);
    result.viewHtml = QuestionViewHtml(question, webFolderUrl);
    result.caption = QuestionCaption(question);
    const auto order = connection.GetTable(
        std::string("SELECT q.QuestionID FROM Question q WHERE q.QuestionnaireID = ?") + AnswerOrder,
        {question.questionnaireId});
    // answerPosition counts the questions ahead of this one in AnswerOrder; the third question,
    // for example, ends at 2.
    for (order->MoveFirst(); !order->Eof() && order->FieldAsInteger(0) != questionId; order->Next()) {
        ++question.answerPosition;
    }
    ChoiceCounter counter(question.type, question.choices.size(), question.answer);
    const auto tally = ReadTopicAnswerTally(connection, topicId);
    for (const TallyItem& item : tally->ItemsAt(question.answerPosition)) {
        counter.Count(item.text, item.times);
    }
    result.counts = counter.Counts();
    // Free-text counts are added to the choice counts already copied into result. The marks line
    // follows the view only for essays.
    if (IsFreeTextQuestion(question)) {
        std::vector<ChoiceCounts*> counts{&result.counts};
        CountFreeText(connection, topicId, {&question}, counts);
        if (const std::string marks = MarksSummary(question, result.counts); !marks.empty()) {
            result.viewHtml += "<br>" + marks + "<br>";
        }
    }
    transaction.Commit();
    // Bars and slices use only the counts in memory, so they are built after the commit.
    result.bars = ChoiceBars(question, result.counts);
    result.slices = ResultSlices(question, result.counts);
    return result;
}

TopicQuestionStatistics CountTopicQuestions(TSqliteConnection& connection, std::int64_t topicId) {
    TopicQuestionStatistics result;
    TTransaction transaction(connection);
    // A topic id with no topic makes the subquery NULL, so no question matches and the result
    // stays empty.
    const auto rows = connection.GetTable(std::string(QuestionColumns) +
                                              "WHERE q.QuestionnaireID = (SELECT QuestionnaireID FROM Topic "
                                              "WHERE TopicID = ?)" +
                                              AnswerOrder,
                                          {topicId});
    std::vector<ChoiceCounter> counters;
    for (rows->MoveFirst(); !rows->Eof(); rows->Next()) {
        QuestionRecord question = ReadQuestion(*rows);
        // The row index is the answer position, because the rows come in AnswerOrder.
        question.answerPosition = result.questions.size();
        counters.emplace_back(question.type, question.choices.size(), question.answer);
        result.questions.push_back(std::move(question));
    }
    const auto tally = ReadTopicAnswerTally(connection, topicId);
    for (std::size_t i = 0; i < counters.size(); ++i) {
        for (const TallyItem& item : tally->ItemsAt(i)) {
            counters[i].Count(item.text, item.times);
        }
    }
    for (const ChoiceCounter& counter : counters) {
        result.counts.push_back(counter.Counts());
    }
    // Pointers into result.questions and result.counts are taken only after both vectors stop
    // growing, so they remain valid for CountFreeText.
    std::vector<const QuestionRecord*> freeText;
    std::vector<ChoiceCounts*> freeTextCounts;
    for (std::size_t i = 0; i < result.questions.size(); ++i) {
        if (IsFreeTextQuestion(result.questions[i])) {
            freeText.push_back(&result.questions[i]);
            freeTextCounts.push_back(&result.counts[i]);
        }
    }
    CountFreeText(connection, topicId, freeText, freeTextCounts);
    transaction.Commit();
    return result;
}

}  // namespace core

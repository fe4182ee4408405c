#pragma once
// How the respondents of one topic answered its questions: the question as a small page with the
// correct choices ticked, the counts per choice for the bar chart, the classes for the pie chart.

#include <cstdint>
#include <string>
#include <vector>

#include "core/ListText.h"
#include "core/QuestionKinds.h"
#include "core/SqliteConnection.h"
#include "core/stats/ChoiceCounter.h"

namespace core {

struct QuestionRecord {
    std::int64_t id = 0;
    std::int64_t questionnaireId = 0;
    QuestionType type = QuestionType::Other;
    std::string typeName;
    TSArray choices;
    std::string title;
    std::string intro;
    std::string sno;
    std::int64_t mno = 0;
    std::string partTitle;
    std::string scoreText;
    std::string subScore;
    std::string answer;
    bool freeTextBox = false;  // Question.SpecialAnswer: the page offers a box to type in
    TSArray correctLetters;
    std::size_t answerPosition = 0;  // of the question's item in a stored answer list
};

struct ChartPoint {
    std::string label;
    double value = 0;
    std::uint32_t color = 0;  // 0xRRGGBB; AutomaticColor lets the chart choose
};

inline constexpr std::uint32_t AutomaticColor = 0xFFFFFFFFu;
inline constexpr std::uint32_t SliceGreen = 0x008000;
inline constexpr std::uint32_t SliceYellow = 0xFFFF00;
inline constexpr std::uint32_t SliceRed = 0xFF0000;
inline constexpr std::uint32_t SliceWhite = 0xFFFFFF;

struct QuestionStatistics {
    bool found = false;  // false: the question does not exist (any more)
    QuestionRecord question;
    std::string caption;
    std::string viewHtml;  // the question page body, before the preview frame
    ChoiceCounts counts;
    std::vector<ChartPoint> bars;
    std::vector<ChartPoint> slices;
};

// Reads the question and counts every stored answer of the topic in one read transaction (which
// holds the connection's request lock). `webFolderUrl` replaces the start of relative image
// sources (src="./..."), so pictures resolve inside the Web folder. Throws on a database error.
QuestionStatistics LoadQuestionStatistics(TSqliteConnection& connection, std::int64_t topicId,
                                          std::int64_t questionId, const std::string& webFolderUrl);

// Every question of the topic's questionnaire in answer order, counted in one pass over the
// stored answers (for reports).
struct TopicQuestionStatistics {
    std::vector<QuestionRecord> questions;
    std::vector<ChoiceCounts> counts;
};
TopicQuestionStatistics CountTopicQuestions(TSqliteConnection& connection, std::int64_t topicId);

// "(10)", "(4,2)", "(1,2,3)"; empty for "0" and for questions without scores.
std::string ScoreLabel(const QuestionRecord& question);
std::string QuestionCaption(const QuestionRecord& question);
std::string QuestionViewHtml(const QuestionRecord& question, const std::string& webFolderUrl);
std::vector<ChartPoint> ChoiceBars(const QuestionRecord& question, const ChoiceCounts& counts);
std::vector<ChartPoint> ResultSlices(const QuestionRecord& question, const ChoiceCounts& counts);
// True when the pie classes answers as right or wrong (a scored question of a marked kind).
bool ClassesRightAndWrong(const QuestionRecord& question);
// A question with nothing to choose and a box to type in: counted by what was typed. With a score
// it is an essay, whose points come from the marks given by hand.
bool IsFreeTextQuestion(const QuestionRecord& question);
bool IsEssay(const QuestionRecord& question);
// The mean of the marks given, to two places; 0 when none was given.
double AveragePoints(const ChoiceCounts& counts);
// "已批改 2 份，共 9 分，平均 4.5 分" for an essay; empty for other questions.
std::string MarksSummary(const QuestionRecord& question, const ChoiceCounts& counts);

// Replaces every src=" + prefix (the prefix without regard to case) by src=" + replacement.
std::string ResolveImageSources(std::string html, const std::string& prefix, const std::string& replacement);

}  // namespace core

// Writes GIFT in the form other quiz systems read, with one comment line per question that carries
// what GIFT has no place for.

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/ListText.h"
#include "core/NumberText.h"
#include "core/authoring/InterchangeText.h"

namespace core::authoring {

using namespace interchange;

namespace {

std::string GiftEscape(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || GiftSpecials.find(c) != std::string_view::npos) {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c != '\r') {
            escaped += c;
        }
    }
    return escaped;
}

// An option's text as every reader takes it whole: "->" would make the question a matching one (its
// HTML form shows the same), a leading "[" a format tag (so the option gets its own "[html]" first).
// A leading "%" needs a weight before it, which the caller writes.
std::string GiftOptionText(std::string_view option) {
    std::string text = GiftEscape(option);
    ReplaceAll(text, "->", "-&gt;");
    return text.starts_with("[") ? "[html]" + text : text;
}

// The grades other systems accept for an answer, in percent.
constexpr double AcceptedGrades[] = {100,      90,       83.33333, 80,       75, 70, 66.66667,
                                     60,       50,       40,       33.33333, 30, 25, 20,
                                     16.66667, 14.28571, 12.5,     11.11111, 10, 5,  0};

std::string Grade(double percent) {
    double best = 0;
    for (double grade : AcceptedGrades) {
        if (std::fabs(std::fabs(percent) - grade) < std::fabs(std::fabs(percent) - best)) {
            best = grade;
        }
    }
    return "%" + FormatNumber(percent < 0 ? -best : best) + "%";
}

// Values of a document read leniently: a value of another type counts as absent.
std::int64_t IntegerOf(const ordered_json& object, const char* key, std::int64_t absent) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number_integer() ? found->get<std::int64_t>() : absent;
}

double NumberOf(const ordered_json& value) {
    return value.is_number() ? value.get<double>() : 0;
}

std::string TextOf(const ordered_json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

TSArray OptionsOf(const ordered_json& q) {
    TSArray texts;
    if (q.contains("options") && q["options"].is_array()) {
        for (const auto& option : q["options"]) {
            texts.push_back(option.is_string() ? option.get<std::string>() : std::string());
        }
    }
    return texts;
}

// One answer line: "=" for the right answer of a single choice, "~%w%" for a weighted one, "~" for
// a wrong one. Readers take no weight after "=" alike, so a right answer whose text begins with "%",
// or that stands alone, is written "~%100%".
std::string AnswerLine(bool right, std::optional<double> percent, const std::string& option, bool alone) {
    const std::string text = GiftOptionText(Trim(option));
    // A lone "=" answer is a short-answer question to every reader.
    if (text.starts_with("%") || (right && alone)) {
        percent = right ? 100.0 : percent.value_or(0);
        right = false;
    }
    return "\n\t" + std::string(right ? "=" : "~") + (percent ? Grade(*percent) : "") + text;
}

// The weights of a question whose every option scores its own number, in percent of the best one.
std::vector<double> PerOptionPercents(const ordered_json& q, std::size_t optionCount, std::size_t& best) {
    const ordered_json scores =
        q.contains("subScore") && q["subScore"].is_array() ? q["subScore"] : ordered_json::array();
    std::vector<double> values;
    for (std::size_t i = 0; i < optionCount; ++i) {
        values.push_back(i < scores.size() ? NumberOf(scores[i]) : 0);
    }
    best = optionCount;
    double top = 0;
    for (std::size_t i = 0; i < optionCount; ++i) {
        if (values[i] > top) {
            top = values[i];
            best = i;
        }
    }
    const double base =
        top > 0 ? top : (q.contains("score") && NumberOf(q["score"]) > 0 ? NumberOf(q["score"]) : 1);
    std::vector<double> percents;
    for (double value : values) {
        percents.push_back(std::clamp(100 * value / base, -100.0, 100.0));
    }
    return percents;
}

// Whether a kind whose options are "对" and "错" is written as GIFT's true-false question ({T}/{F}):
// only one that scores the answer letter alone.
bool WritesTrueFalse(Scoring scoring) {
    switch (scoring) {
        case Scoring::Answer:
            return true;
        case Scoring::None:
        case Scoring::AnswerWithPartial:
        case Scoring::PerOption:
            return false;
    }
    return false;
}

// Whether a kind's options carry percentages of their own (one score per option).
bool WritesPerOptionPercents(Scoring scoring) {
    switch (scoring) {
        case Scoring::PerOption:
            return true;
        case Scoring::None:
        case Scoring::Answer:
        case Scoring::AnswerWithPartial:
            return false;
    }
    return false;
}

std::string GiftAnswers(const ordered_json& q) {
    const Scoring scoring = KindOf(TypeOf(q)).scoring;
    const std::string answer = TextOf(q, "answer");
    const TSArray texts = OptionsOf(q);
    if (texts.empty()) {
        return q.contains("freeText") && q["freeText"] == true ? " {}" : "";
    }
    if (WritesTrueFalse(scoring) && texts == TSArray{"对", "错"} && (answer == "A" || answer == "B")) {
        return answer == "A" ? " {T}" : " {F}";
    }
    const TSArray right = ReadChoiceLetters(answer);
    auto isRight = [&](std::size_t i) {
        return std::find(right.begin(), right.end(), OptionLetter(static_cast<int>(i))) != right.end();
    };
    std::size_t best = texts.size();
    const std::vector<double> percents =
        WritesPerOptionPercents(scoring) ? PerOptionPercents(q, texts.size(), best) : std::vector<double>();
    const bool alone = std::count_if(texts.begin(), texts.end(),
                                     [](const std::string& text) { return !Trim(text).empty(); }) == 1;
    std::string block;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // An empty option cannot be written (a bare "~" refuses the file in other readers); our comment
        // line carries the options whole.
        if (Trim(texts[i]).empty()) {
            continue;
        }
        switch (scoring) {
            case Scoring::None:
            case Scoring::Answer:
                block += AnswerLine(isRight(i), std::nullopt, texts[i], alone);
                break;
            case Scoring::AnswerWithPartial:
                block += AnswerLine(
                    false,
                    isRight(i) ? 100.0 / static_cast<double>(std::max<std::size_t>(right.size(), 1)) : -100.0,
                    texts[i], alone);
                break;
            case Scoring::PerOption:
                block += i == best ? AnswerLine(true, std::nullopt, texts[i], alone)
                                   : AnswerLine(
                                         false,
                                         percents[i] == 0 ? std::nullopt : std::optional<double>(percents[i]),
                                         texts[i], alone);
                break;
        }
    }
    return block.empty() ? "" : " {" + block + "\n}";
}

// Our comment line: what the question as written does not say, and the digest of that writing.
ordered_json QuestionHintOf(const ordered_json& q, std::size_t position, const std::string& visible) {
    ordered_json alone = ReadGiftQuestionAlone(visible);
    if (alone.is_null()) {
        alone = ordered_json::object();
    }
    alone["sno"] = position;
    ordered_json hint;
    for (const char* key : QuestionHintKeys) {
        const auto stored = q.find(key);
        const auto read = alone.find(key);
        if (stored != q.end() && (read == alone.end() || *read != *stored)) {
            hint[key] = *stored;
        } else if (stored == q.end() && read != alone.end()) {
            hint[key] = nullptr;  // the reader would add it
        }
    }
    hint[std::string(DigestKey)] = QuestionDigest(visible);
    return hint;
}

}  // namespace

std::string WriteGift(std::string_view documentText) {
    const ordered_json document = ordered_json::parse(documentText.begin(), documentText.end());
    std::string gift;
    const std::string category = TextOf(document, "category");
    if (!category.empty()) {
        std::string path = category;
        ReplaceAll(path, "/", "//");
        gift += "$CATEGORY: " + path + "\n\n";
    }
    ordered_json header;
    for (const char* key : {"title", "content", "evaluation", "score", "category", "parts"}) {
        if (document.contains(key)) {
            header[key] = document[key];
        }
    }
    // What the questions add up to now: our import keeps the total while they still do.
    double questionScores = 0;
    std::size_t questionCount = 0;
    if (document.contains("questions") && document["questions"].is_array()) {
        for (const auto& q : document["questions"]) {
            questionScores += q.contains("score") ? NumberOf(q["score"]) : 0;
            ++questionCount;
        }
    }
    header["questionScores"] = questionScores;
    header["questionCount"] = questionCount;
    gift += std::string(HintPrefix) + std::string(QuestionnaireHint) + header.dump() + "\n\n";
    if (!document.contains("questions") || !document["questions"].is_array()) {
        return gift;
    }
    std::size_t position = 0;
    for (const auto& q : document["questions"]) {
        const std::string visible = "::Q" + std::to_string(IntegerOf(q, "sno", 0)) + ":: [html]" +
                                    GiftEscape(TextOf(q, "title")) + GiftAnswers(q);
        gift += std::string(HintPrefix) + std::string(QuestionHint) +
                QuestionHintOf(q, ++position, visible).dump() + "\n" + visible + "\n\n";
    }
    return gift;
}

}  // namespace core::authoring

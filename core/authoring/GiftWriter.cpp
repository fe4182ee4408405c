// Writes GIFT in the form other quiz systems read, with one comment line per question that carries
// what GIFT has no place for.

#include <algorithm>
#include <cmath>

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

// An answer that begins with "%" would read back as a weight ("%50%"): that "%" is escaped.
std::string GiftEscapeAnswer(std::string_view text) {
    std::string escaped = GiftEscape(text);
    const std::size_t first = escaped.find_first_not_of(" \t");
    if (first != std::string::npos && escaped[first] == '%') {
        escaped.insert(first, 1, '\\');
    }
    return escaped;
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

std::string GiftAnswers(const ordered_json& q) {
    const Scoring scoring = KindOf(TypeOf(q)).scoring;
    const std::string answer = TextOf(q, "answer");
    std::vector<std::string> texts;
    if (q.contains("options") && q["options"].is_array()) {
        for (const auto& option : q["options"]) {
            texts.push_back(option.is_string() ? option.get<std::string>() : std::string());
        }
    }
    if (texts.empty()) {
        return q.contains("freeText") && q["freeText"] == true ? " {}" : "";
    }
    if (scoring == Scoring::Answer && texts == std::vector<std::string>{"对", "错"} &&
        (answer == "A" || answer == "B")) {
        return answer == "A" ? " {T}" : " {F}";
    }
    const TSArray right = ReadChoiceLetters(answer);
    auto isRight = [&](std::size_t i) {
        return std::find(right.begin(), right.end(), OptionLetter(static_cast<int>(i))) != right.end();
    };
    std::string block = " {";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string marker;
        switch (scoring) {
            case Scoring::None:
            case Scoring::Answer:
                marker = isRight(i) ? "=" : "~";
                break;
            case Scoring::AnswerWithPartial:
                marker =
                    isRight(i)
                        ? "~" + Grade(100.0 / static_cast<double>(std::max<std::size_t>(right.size(), 1)))
                        : "~%-100%";
                break;
            case Scoring::PerOption: {
                const ordered_json scores = q.contains("subScore") && q["subScore"].is_array()
                                                ? q["subScore"]
                                                : ordered_json::array();
                double top = q.contains("score") ? NumberOf(q["score"]) : 0;
                for (const auto& score : scores) {
                    top = std::max(top, NumberOf(score));
                }
                const double score = i < scores.size() ? NumberOf(scores[i]) : 0;
                marker = "~" + Grade(top > 0 ? 100 * score / top : 0);
                break;
            }
        }
        block += "\n\t" + marker + GiftEscapeAnswer(texts[i]);
    }
    return block + "\n}";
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
    gift += std::string(HintPrefix) + std::string(QuestionnaireHint) + header.dump() + "\n\n";
    if (!document.contains("questions") || !document["questions"].is_array()) {
        return gift;
    }
    for (const auto& q : document["questions"]) {
        ordered_json hint;
        for (const char* key :
             {"part", "sno", "type", "intro", "answer", "score", "subScore", "required", "freeText"}) {
            if (q.contains(key)) {
                hint[key] = q[key];
            }
        }
        gift += std::string(HintPrefix) + std::string(QuestionHint) + hint.dump() + "\n";
        gift += "::Q" + std::to_string(IntegerOf(q, "sno", 0)) + ":: [html]" +
                GiftEscape(TextOf(q, "title")) + GiftAnswers(q) + "\n\n";
    }
    return gift;
}

}  // namespace core::authoring

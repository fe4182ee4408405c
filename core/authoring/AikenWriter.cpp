// Writes Aiken, which holds single choice questions only: the question on one line, its options
// "A. " one a line, then "ANSWER: X". Any other question is left out with a line saying so.

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/Gbk.h"
#include "core/ListText.h"
#include "core/authoring/InterchangeText.h"

namespace core::authoring {

using namespace interchange;

namespace {

// Our HTML as one line of plain text: line breaks as blanks, the markup characters our readers
// escape read back.
std::string OneLine(std::string text) {
    ReplaceAll(text, "<br>", " ");
    ReplaceAll(text, "\r\n", " ");
    ReplaceAll(text, "\n", " ");
    ReplaceAll(text, "\r", " ");
    ReplaceAll(text, "&lt;", "<");
    ReplaceAll(text, "&gt;", ">");
    ReplaceAll(text, "&amp;", "&");
    return Trim(text);
}

std::string Shorten(const std::string& text) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < 30; ++characters) {
        end += Utf8CharacterLength(std::string_view(text).substr(end));
    }
    return end < text.size() ? text.substr(0, end) + "…" : text;
}

std::string TextOf(const ordered_json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Why the question cannot be written, empty when it can.
std::string WhyNotAiken(const ordered_json& q, const std::string& title, const TSArray& options) {
    if (TypeOf(q) != QuestionType::SingleChoice) {
        return "不是单选题";
    }
    if (options.size() < 2) {
        return "少于两个选项";
    }
    for (const std::string& option : options) {
        if (option.empty()) {
            return "有空的选项";
        }
    }
    const int answer = LetterIndex(TextOf(q, "answer"));
    if (TextOf(q, "answer").size() != 1 || answer < 0 || answer >= static_cast<int>(options.size())) {
        return "没有答案";
    }
    return title.empty() ? "题目没有文字" : "";
}

}  // namespace

std::string WriteAiken(std::string_view documentText, std::vector<std::string>& leftOut) {
    const ordered_json document = ordered_json::parse(documentText.begin(), documentText.end());
    std::string aiken;
    if (!document.contains("questions") || !document["questions"].is_array()) {
        return aiken;
    }
    for (const auto& q : document["questions"]) {
        const std::string title = OneLine(TextOf(q, "title"));
        TSArray options;
        if (q.contains("options") && q["options"].is_array()) {
            for (const auto& option : q["options"]) {
                options.push_back(option.is_string() ? OneLine(option.get<std::string>()) : std::string());
            }
        }
        const std::string why = WhyNotAiken(q, title, options);
        if (!why.empty()) {
            const std::string number = q.contains("sno") ? q["sno"].dump() : "?";
            leftOut.push_back("第 " + number + " 题「" + Shorten(title) + "」" + why +
                              "，Aiken 只有单选题，未导出");
            continue;
        }
        aiken += title + "\n";
        for (std::size_t i = 0; i < options.size(); ++i) {
            aiken += OptionLetter(static_cast<int>(i)) + ". " + options[i] + "\n";
        }
        aiken += "ANSWER: " + TextOf(q, "answer") + "\n\n";
    }
    return aiken;
}

}  // namespace core::authoring

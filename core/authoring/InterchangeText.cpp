#include "core/authoring/InterchangeText.h"

#include <algorithm>

#include "core/AsciiText.h"
#include "core/Gbk.h"
#include "core/TextEscaping.h"
#include "core/authoring/QuestionnaireFile.h"

namespace core::authoring::interchange {

namespace {

constexpr const char* NotUtf8 = "文件不是 UTF-8 文本";

}  // namespace

std::string LineText(std::size_t line) {
    return "第 " + std::to_string(line) + " 行";
}

TFileFault LineFault(std::size_t line, const std::string& message) {
    return {LineText(line), message, message};
}

TFileFault FileFault(const std::string& message) {
    return {"(document)", message, message};
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

QuestionType TypeOf(const ordered_json& question) {
    const auto found = question.find("type");
    return found != question.end() && found->is_number_integer()
               ? QuestionTypeCode(found->get<std::int64_t>())
               : QuestionType::SingleChoice;
}

std::string PlainToHtml(std::string_view text) {
    std::string html = HtmlEscape(text);
    ReplaceAll(html, "\r\n", "<br>");
    ReplaceAll(html, "\n", "<br>");
    return html;
}

std::size_t JsonDepth(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

bool ReadableText(std::string_view text, TConvertedDocument& result) {
    if (!IsValidUtf8(text)) {
        result.faults.push_back(FileFault(NotUtf8));
        return false;
    }
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        const std::string_view before = text.substr(0, nul);
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        result.faults.push_back(LineFault(line, "有 NUL 字符"));
        return false;
    }
    return true;
}

std::string Document(ordered_json questions, const ordered_json& header, const std::string& category,
                     const TInterchangeSettings& settings) {
    ordered_json document;
    document["format"] = QuestionnaireFileFormat;
    document["title"] = !settings.title.empty()    ? ordered_json(settings.title)
                        : header.contains("title") ? header["title"]
                                                   : ordered_json(settings.fallbackTitle);
    document["content"] = header.value("content", ordered_json(""));
    document["evaluation"] = header.value("evaluation", ordered_json(""));
    double total = 0;
    for (const auto& question : questions) {
        if (question["score"].is_number()) {
            total += question["score"].get<double>();
        }
    }
    document["score"] = header.contains("score") ? header["score"] : ordered_json(total);
    document["category"] = header.contains("category") ? header["category"] : ordered_json(category);
    document["parts"] = header.value("parts", ordered_json::array());
    document["questions"] = std::move(questions);
    return document.dump(2);
}

}  // namespace core::authoring::interchange

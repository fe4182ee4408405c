/*
 * Shared helpers for the interchange readers and writer. They build fault and note texts that
 * place a message at a line or at the whole file, escape plain text as HTML, walk lines with a
 * cursor, and compute the question digest on top of that cursor. ReadableText and JsonDepth screen
 * raw text before it is parsed, and ValuesOf with TooManyValuesFault let a reader stop a file
 * while it grows. Document wraps the converted questions in the questionnaire document and keeps a
 * noted total score only while the questions still add up to it.
 */
#include "core/authoring/InterchangeText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

QuestionType TypeOf(const ordered_json& question) {
    const auto found = question.find("type");
    return found != question.end() && found->is_number_integer()
               ? QuestionTypeCode(found->get<std::int64_t>())
               : QuestionType::SingleChoice;
}

std::string PlainToHtml(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') {
            html += "&amp;";
        } else if (c == '<') {
            html += "&lt;";
        } else if (c == '>') {
            html += "&gt;";
        } else if (c == '\r' || c == '\n') {
            html += "<br>";
            // CR LF counts as one break because the LF after a CR is skipped: "a\r\nb" gives
            // "a<br>b", while "a\n\nb" gives two "<br>".
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        } else {
            html += c;
        }
    }
    return html;
}

bool TLineCursor::Next(std::string_view& line, std::size_t& number) {
    // A text that ends in a line break yields no empty last line: "a\n" gives one line and then
    // false, and an empty text gives no line at all.
    if (m_position >= m_text.size()) {
        return false;
    }
    const std::size_t end = m_text.find_first_of("\r\n", m_position);
    const std::size_t stop = end == std::string_view::npos ? m_text.size() : end;
    line = m_text.substr(m_position, stop - m_position);
    m_position = stop;
    if (m_position < m_text.size()) {
        // Step past the break: two characters for CR LF, one for a lone CR or LF.
        m_position +=
            m_text[m_position] == '\r' && m_position + 1 < m_text.size() && m_text[m_position + 1] == '\n'
                ? 2
                : 1;
    }
    number = ++m_number;
    return true;
}

std::string QuestionDigest(std::string_view text) {
    // FNV-1a: the digest tells an edit from an untouched question, it guards nothing.
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&](char c) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    };
    TLineCursor lines(text);
    std::string_view line;
    std::size_t number = 0;
    // Blank lines are held back and hashed only when a non-blank line follows. Blank lines before
    // the first text line and after the last one therefore leave the digest unchanged, and
    // "a\n\nb" hashes as "a\n\nb".
    std::string pendingBreaks;
    bool started = false;
    while (lines.Next(line, number)) {
        // Trailing spaces and tabs are cut, so a line of only blanks counts as blank.
        const std::size_t last = line.find_last_not_of(" \t");
        const std::string_view kept =
            last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
        if (kept.empty()) {
            pendingBreaks += '\n';
            continue;
        }
        if (started) {
            for (char c : pendingBreaks) {
                add(c);
            }
            add('\n');
        }
        pendingBreaks.clear();
        started = true;
        for (char c : kept) {
            add(c);
        }
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string digest;
    // Sixteen hex digits, most significant nibble first, so the digest always has the same width.
    for (int shift = 60; shift >= 0; shift -= 4) {
        digest += Hex[(hash >> shift) & 0xF];
    }
    return digest;
}

std::size_t ValuesOf(const ordered_json& question) {
    // One value for the object, one per key, plus the items of each array value: {type, title,
    // options with 3 items} counts 1 + 3 + 3 = 7.
    std::size_t values = 1 + question.size();
    for (const auto& item : question) {
        if (item.is_array()) {
            values += item.size();
        }
    }
    return values;
}

TFileFault TooManyValuesFault(std::size_t line) {
    return LineFault(line, "转换成的问卷超过 " + std::to_string(MaxConvertedValues) +
                               " 个值（题目或选项太多），请把题目分成几个文件导入");
}

std::string LineNote(std::size_t line, const std::string& message) {
    return LineText(line) + "：" + message;
}

std::size_t JsonDepth(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    // Brackets inside strings are not counted, and a backslash skips the next character so an
    // escaped quote does not end the string. A closer at depth zero is ignored, so the depth never
    // goes below zero. For example, [{"a":[1]}] gives 3.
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
        // The NUL's line number is one plus the newlines before it.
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
    // The total our export noted stands while the questions still add up to what they did then; a
    // question edited, added or deleted since makes the total their sum.
    double total = 0;
    for (const auto& question : questions) {
        // Only numeric scores add to the sum.
        if (question["score"].is_number()) {
            total += question["score"].get<double>();
        }
    }
    const auto notedSum = header.find("questionScores");
    const auto notedCount = header.find("questionCount");
    // The noted total stands only when the header has a score and both noted figures match: the
    // sum within 1e-9 and the same count. Example: an export noted 10 over 4 questions, with a
    // header score of 12. Four questions still summing to 10 keep 12; deleting one worth 2 makes
    // the score 8.
    const bool unchanged = header.contains("score") && notedSum != header.end() && notedSum->is_number() &&
                           std::fabs(notedSum->get<double>() - total) < 1e-9 && notedCount != header.end() &&
                           notedCount->is_number_integer() && *notedCount == questions.size();
    document["score"] = unchanged ? header["score"] : ordered_json(total);
    // A category from our comment line wins over the one passed in.
    document["category"] = header.contains("category") ? header["category"] : ordered_json(category);
    document["parts"] = header.value("parts", ordered_json::array());
    document["questions"] = std::move(questions);
    return document.dump();
}

}  // namespace core::authoring::interchange

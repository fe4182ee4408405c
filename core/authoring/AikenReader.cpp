// Reads Aiken: a question on one line, its options "A." or "A)" one a line, then "ANSWER: X".

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/ListText.h"
#include "core/authoring/InterchangeText.h"

namespace core::authoring {

using namespace interchange;

namespace {

// "A. text", "A) text" or, as other systems also read it, "A)text": the option's index, -1 for any
// other line.
int AikenOptionIndex(std::string_view line) {
    // Only a capital letter followed directly by "." or ")" counts as an option. "a." and "A " do
    // not, and "C) Paris" gives 2.
    if (line.size() < 2 || line[0] < 'A' || line[0] > 'Z' || (line[1] != '.' && line[1] != ')')) {
        return -1;
    }
    return line[0] - 'A';
}

}  // namespace

TConvertedDocument ReadAiken(std::string_view text, const TInterchangeSettings& settings) {
    TConvertedDocument result;
    // When ReadableText refuses the text, the result is returned as ReadableText left it.
    if (!ReadableText(text, result)) {
        return result;
    }
    ordered_json questions = ordered_json::array();
    ordered_json question;
    // questionLine is the line of the open question's title. Faults that concern the whole
    // question point there.
    std::size_t questionLine = 0;
    std::size_t values = 0;
    auto fault = [&](std::size_t line, const std::string& message) {
        result.faults.push_back(LineFault(line, message));
    };
    TLineCursor lines(text);
    std::string_view raw;
    std::size_t number = 0;
    // A question is null between questions. A non-empty line opens one, option lines extend it,
    // and an ANSWER: line closes it.
    while (lines.Next(raw, number)) {
        const std::string line = Trim(raw);
        if (line.empty()) {
            continue;
        }
        if (question.is_null()) {
            // An option or answer line with no open title is reported and then skipped.
            if (AikenOptionIndex(line) >= 0 || line.starts_with("ANSWER:")) {
                fault(number, "选项或答案前缺少题目");
                continue;
            }
            question = {{"part", 0},
                        {"sno", questions.size() + 1},
                        {"type", QuestionTypeId(QuestionType::SingleChoice)},
                        {"title", PlainToHtml(line)},
                        {"intro", ""},
                        {"options", ordered_json::array()},
                        {"answer", ""},
                        {"score", DefaultScore},
                        {"required", 0},
                        {"freeText", false}};
            questionLine = number;
            continue;
        }
        const int index = AikenOptionIndex(line);
        if (index >= 0) {
            // A letter out of order is reported, but its text is still appended at the next
            // position. For example, "A." followed by "C." stores C's text as the second option.
            if (index != static_cast<int>(question["options"].size())) {
                fault(number, "选项要按 A、B、C… 的顺序排列");
            }
            const std::string option = Trim(line.substr(2));
            if (option.empty()) {
                fault(number, "选项不能为空");
            }
            if (option.find(ListSeparator) != std::string::npos) {
                fault(number, "选项不能含有字符 `");
            }
            question["options"].push_back(PlainToHtml(option));
            continue;
        }
        if (line.starts_with("ANSWER:")) {
            const std::string letter = Trim(line.substr(7));
            // The answer must be a single letter that names an existing option. Fewer than two
            // options are reported at the title line instead.
            const int answer = letter.size() == 1 ? LetterIndex(letter) : -1;
            if (question["options"].size() < 2) {
                fault(questionLine, "题目至少要有两个选项");
            } else if (answer < 0 || answer >= static_cast<int>(question["options"].size())) {
                fault(number, "答案「" + letter + "」不是选项的字母");
            }
            question["answer"] = letter;
            values += ValuesOf(question);
            // values is a running total across all questions. Going past MaxConvertedValues
            // reports the fault and stops reading the rest of the file.
            if (values > MaxConvertedValues) {
                result.faults.push_back(TooManyValuesFault(questionLine));
                break;
            }
            questions.push_back(std::move(question));
            result.questionLines.push_back(questionLine);
            question = nullptr;
            continue;
        }
        fault(number, "这一行既不是选项（A. 或 A)）也不是 ANSWER: 行");
    }
    // An unclosed question at the end is reported only when nothing else was, so other faults are
    // not buried.
    if (!question.is_null() && result.faults.empty()) {
        fault(questionLine, "题目缺少 ANSWER: 行");
    }
    if (questions.empty() && result.faults.empty()) {
        result.faults.push_back(FileFault("文件中没有可以导入的题目"));
    }
    // Any fault leaves result.document untouched. The caller then gets only the faults with their
    // line numbers.
    if (result.faults.empty()) {
        result.document = Document(std::move(questions), ordered_json::object(), "", settings);
    }
    return result;
}

}  // namespace core::authoring

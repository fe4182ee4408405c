#include "core/authoring/QuestionInterchange.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/Encodings.h"
#include "core/Gbk.h"
#include "core/TextHelpers.h"
#include "core/authoring/QuestionnaireFile.h"

using nlohmann::ordered_json;

namespace core::authoring {

namespace {

// Our own columns ride in comments that start with this; other systems skip every comment.
constexpr std::string_view HintPrefix = "// questionnaire-server ";
constexpr std::string_view QuestionHint = "question ";
constexpr std::string_view QuestionnaireHint = "questionnaire ";
// GIFT gives no marks: a question is worth one point, as most quiz systems assume.
constexpr double DefaultScore = 1;
constexpr std::size_t MaxOptions = 26;
constexpr const char* NotUtf8 = "文件不是 UTF-8 文本";

std::string LineText(std::size_t line) {
    return "第 " + std::to_string(line) + " 行";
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

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Plain text as HTML: markup escaped, line breaks as "<br>".
std::string PlainToHtml(std::string_view text) {
    std::string html = HtmlEscape(text);
    ReplaceAll(html, "\r\n", "<br>");
    ReplaceAll(html, "\n", "<br>");
    return html;
}

// Deepest nesting of [ and { outside strings, so that a hint is refused before the parser sees it.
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

// A NUL would cut the stored text short, and the document holds UTF-8 only.
bool ReadableText(std::string_view text, TConvertedDocument& result) {
    if (!IsValidUtf8(text)) {
        result.faults.push_back(NotUtf8);
        return false;
    }
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        const std::string_view before = text.substr(0, nul);
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        result.faults.push_back(LineText(line) + "：有 NUL 字符");
        return false;
    }
    return true;
}

// ---- GIFT text --------------------------------------------------------------------------------------

constexpr std::string_view GiftSpecials = "~=#{}:";

// The first position of token at or after from that no backslash escapes; npos when there is none.
std::size_t FindUnescaped(std::string_view text, std::string_view token, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text.substr(i, token.size()) == token) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string GiftUnescape(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n') {
                plain += '\n';
                ++i;
                continue;
            }
            if (next == '\\' || GiftSpecials.find(next) != std::string_view::npos) {
                plain += next;
                ++i;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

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

struct TGiftItem {
    std::size_t line = 0;
    std::string text;
    std::vector<ordered_json> hints;  // our comments before the question
};

struct TGiftChoice {
    bool right = false;  // written with "="
    std::optional<double> weight;
    std::string text;
};

enum class GiftKind { Description, Essay, TrueFalse, Choice, Skipped };

struct TGiftQuestion {
    GiftKind kind = GiftKind::Description;
    std::string title;
    bool html = false;
    bool truth = false;
    std::vector<TGiftChoice> choices;
    std::string skippedBecause;
};

class TGiftReader {
public:
    TGiftReader(const TInterchangeSettings& settings, TConvertedDocument& result)
        : m_settings(settings), m_result(result) {}

    void Read(std::string_view text) {
        const std::vector<std::string> lines = SplitLines(text);
        TGiftItem item;
        std::vector<ordered_json> pendingHints;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string trimmed = Trim(lines[i]);
            if (StartsWith(trimmed, "//")) {
                ReadComment(trimmed, i + 1, item.text.empty() ? pendingHints : item.hints);
                continue;
            }
            if (trimmed.empty()) {
                Finish(item, pendingHints);
                continue;
            }
            if (item.text.empty() && StartsWith(trimmed, "$CATEGORY:")) {
                ReadCategory(trimmed.substr(10), i + 1);
                continue;
            }
            if (item.text.empty()) {
                item.line = i + 1;
            } else {
                item.text += '\n';
            }
            item.text += lines[i];
        }
        Finish(item, pendingHints);
    }

    ordered_json& Document() { return m_document; }
    const ordered_json& Header() const { return m_header; }

private:
    void ReadComment(const std::string& comment, std::size_t line, std::vector<ordered_json>& hints) {
        if (!StartsWith(comment, HintPrefix)) {
            return;
        }
        const std::string_view hint = std::string_view(comment).substr(HintPrefix.size());
        if (StartsWith(hint, QuestionnaireHint)) {
            m_header = ParseHint(hint.substr(QuestionnaireHint.size()), line);
        } else if (StartsWith(hint, QuestionHint)) {
            hints.push_back(ParseHint(hint.substr(QuestionHint.size()), line));
        }
    }

    ordered_json ParseHint(std::string_view json, std::size_t line) {
        if (JsonDepth(json) > 3) {
            Fault(line, "注释中的问卷信息嵌套过深");
            return ordered_json::object();
        }
        ordered_json parsed = ordered_json::parse(json.begin(), json.end(), nullptr, false);
        if (!parsed.is_object()) {
            Fault(line, "注释中的问卷信息不是有效的 JSON 对象");
            return ordered_json::object();
        }
        return parsed;
    }

    void ReadCategory(const std::string& path, std::size_t line) {
        // "$course$/top/学期/测验": the last level names the category; "//" is a slash inside a name.
        std::string name = Trim(path);
        ReplaceAll(name, "//", "\x01");
        const std::size_t slash = name.rfind('/');
        name = Trim(name.substr(slash == std::string::npos ? 0 : slash + 1));
        ReplaceAll(name, "\x01", "/");
        if (name.empty() || StartsWith(name, "$")) {
            return;
        }
        if (!m_category.empty() && m_category != name) {
            m_result.skipped.push_back(LineText(line) + "：问卷只有一个类别，仍用「" + m_category + "」");
            return;
        }
        m_category = name;
    }

    void Finish(TGiftItem& item, std::vector<ordered_json>& pendingHints) {
        if (item.text.empty()) {
            return;
        }
        item.hints.insert(item.hints.begin(), pendingHints.begin(), pendingHints.end());
        pendingHints.clear();
        const TGiftQuestion question = Parse(item);
        if (question.kind == GiftKind::Skipped) {
            const std::string why =
                LineText(item.line) + "：题目「" + Shorten(question.title) + "」" + question.skippedBecause;
            if (m_settings.strict) {
                m_result.faults.push_back(why + "（严格模式下不导入）");
            } else {
                m_result.skipped.push_back(why + "，已跳过");
            }
        } else if (question.kind != GiftKind::Skipped && m_faultCount == m_result.faults.size()) {
            Add(question, item);
        }
        m_faultCount = m_result.faults.size();
        item = TGiftItem();
    }

    static std::string Shorten(const std::string& title) {
        std::string shown;
        std::size_t characters = 0;
        for (std::size_t i = 0; i < title.size() && characters < 30; ++characters) {
            const std::size_t length = Utf8CharacterLength(std::string_view(title).substr(i));
            shown += title.substr(i, length);
            i += length;
        }
        return shown.size() < title.size() ? shown + "…" : shown;
    }

    void Fault(std::size_t line, const std::string& message) {
        m_result.faults.push_back(LineText(line) + "：" + message);
    }

    TGiftQuestion Parse(const TGiftItem& item) {
        TGiftQuestion question;
        std::string_view text = item.text;
        std::string name;
        std::string rest = Trim(text);
        if (StartsWith(rest, "::")) {
            const std::size_t end = FindUnescaped(rest, "::", 2);
            if (end == std::string::npos) {
                Fault(item.line, "题目名称的 :: 没有结束");
                return question;
            }
            name = Trim(GiftUnescape(std::string_view(rest).substr(2, end - 2)));
            rest = Trim(std::string_view(rest).substr(end + 2));
        }
        if (StartsWith(rest, "[")) {
            const std::size_t close = rest.find(']');
            const std::string format =
                close == std::string::npos ? "" : LowerAscii(rest.substr(1, close - 1));
            if (format == "html" || format == "plain" || format == "moodle" || format == "markdown") {
                question.html = format == "html";
                rest = Trim(std::string_view(rest).substr(close + 1));
            }
        }
        const std::size_t open = FindUnescaped(rest, "{");
        const std::string questionText = Trim(rest.substr(0, open));
        question.title = questionText.empty() ? name : GiftUnescape(questionText);
        if (questionText.empty()) {
            question.html = false;
        }
        if (Trim(question.title).empty()) {
            Fault(item.line, "题目没有文字");
            return question;
        }
        if (open == std::string::npos) {
            if (FindUnescaped(rest, "}") != std::string::npos) {
                Fault(item.line, "有 } 而没有对应的 {");
            }
            question.kind = GiftKind::Description;
            return question;
        }
        const std::size_t close = FindUnescaped(rest, "}", open + 1);
        if (close == std::string::npos) {
            Fault(item.line, "{ 没有对应的 }");
            return question;
        }
        if (FindUnescaped(std::string_view(rest).substr(0, close), "{", open + 1) != std::string::npos) {
            Fault(item.line, "答案中的 { 要写成 \\{");
            return question;
        }
        if (!Trim(std::string_view(rest).substr(close + 1)).empty()) {
            return Skip(question, "是填空题（答案写在句中），无法导入");
        }
        ReadAnswers(Trim(std::string_view(rest).substr(open + 1, close - open - 1)), item.line, question);
        return question;
    }

    static TGiftQuestion Skip(TGiftQuestion question, const std::string& why) {
        question.kind = GiftKind::Skipped;
        question.skippedBecause = why;
        return question;
    }

    void ReadAnswers(const std::string& answers, std::size_t line, TGiftQuestion& question) {
        if (answers.empty()) {
            question.kind = GiftKind::Essay;
            return;
        }
        if (answers[0] == '#') {
            question = Skip(question, "是数字题，无法导入");
            return;
        }
        const std::string truth = LowerAscii(Trim(answers.substr(0, FindUnescaped(answers, "#"))));
        if (truth == "t" || truth == "true" || truth == "f" || truth == "false") {
            question.kind = GiftKind::TrueFalse;
            question.truth = truth[0] == 't';
            return;
        }
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (answers[i] == '\\') {
                ++i;
            } else if (answers[i] == '=' || answers[i] == '~') {
                starts.push_back(i);
            }
        }
        if (starts.empty() || starts.front() != 0) {
            Fault(line, "每个答案要以 = 或 ~ 开头");
            return;
        }
        starts.push_back(answers.size());
        bool anyWrong = false;
        for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
            const std::string_view body =
                std::string_view(answers).substr(starts[k] + 1, starts[k + 1] - starts[k] - 1);
            if (FindUnescaped(body, "->") != std::string::npos) {
                question = Skip(question, "是匹配题，无法导入");
                return;
            }
            TGiftChoice choice;
            choice.right = answers[starts[k]] == '=';
            anyWrong = anyWrong || !choice.right;
            if (!ReadChoice(body, line, choice)) {
                return;
            }
            question.choices.push_back(choice);
        }
        if (!anyWrong) {
            question = Skip(question, "是简答题（接受的答案文字），无法导入");
            return;
        }
        if (question.choices.size() > MaxOptions) {
            Fault(line, "选项多于 26 个（A 到 Z）");
            return;
        }
        question.kind = GiftKind::Choice;
    }

    bool ReadChoice(std::string_view body, std::size_t line, TGiftChoice& choice) {
        std::string text = Trim(body);
        if (StartsWith(text, "%")) {
            const std::size_t end = text.find('%', 1);
            const std::optional<double> weight =
                end == std::string::npos ? std::nullopt : ParseWeight(text.substr(1, end - 1));
            if (!weight) {
                Fault(line, "答案的分值 %…% 要是 -100 到 100 的数");
                return false;
            }
            choice.weight = weight;
            text = text.substr(end + 1);
        }
        choice.text = Trim(GiftUnescape(Trim(text.substr(0, FindUnescaped(text, "#")))));
        return true;
    }

    static std::optional<double> ParseWeight(const std::string& text) {
        if (!IsNumber(Trim(text))) {
            return std::nullopt;
        }
        const double weight = std::stod(Trim(text));
        if (!std::isfinite(weight) || weight < -100 || weight > 100) {
            return std::nullopt;
        }
        return weight;
    }

    std::string Html(const TGiftQuestion& question, const std::string& text) const {
        return question.html ? text : PlainToHtml(text);
    }

    void Add(const TGiftQuestion& question, const TGiftItem& item) {
        ordered_json q;
        q["part"] = 0;
        q["sno"] = m_document["questions"].size() + 1;
        q["type"] = 1;
        q["title"] = Html(question, question.title);
        q["intro"] = "";
        q["options"] = ordered_json::array();
        q["answer"] = "";
        q["score"] =
            question.kind == GiftKind::Essay || question.kind == GiftKind::Description ? 0 : DefaultScore;
        q["required"] = 0;
        q["freeText"] = question.kind == GiftKind::Essay;
        if (question.kind == GiftKind::TrueFalse) {
            q["options"] = {"对", "错"};
            q["answer"] = question.truth ? "A" : "B";
        } else if (question.kind == GiftKind::Choice) {
            AddChoices(question, q);
        }
        for (const ordered_json& hint : item.hints) {
            ApplyQuestionHint(hint, q);
        }
        for (const auto& option : q["options"]) {
            if (option.is_string() && option.get<std::string>().find(ListSeparator) != std::string::npos) {
                Fault(item.line, "选项不能含有字符 `");
                return;
            }
        }
        m_document["questions"].push_back(q);
        m_result.questionLines.push_back(item.line);
    }

    // One "=" is single choice; equal positive weights on two or more answers are multiple choice with
    // a partial score; any other weights give every option a score of its own (special single choice).
    void AddChoices(const TGiftQuestion& question, ordered_json& q) const {
        std::vector<double> weights;
        for (const TGiftChoice& choice : question.choices) {
            q["options"].push_back(Html(question, choice.text));
            weights.push_back(choice.weight.value_or(choice.right ? 100.0 : 0.0));
        }
        std::vector<std::size_t> positive;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (weights[i] > 0) {
                positive.push_back(i);
            }
        }
        const bool equal = std::all_of(positive.begin(), positive.end(), [&](std::size_t i) {
            return std::fabs(weights[i] - weights[positive.front()]) < 1e-6;
        });
        if (positive.empty() || (positive.size() == 1 && std::fabs(weights[positive[0]] - 100) < 1e-6)) {
            q["answer"] = positive.empty() ? "" : OptionLetter(static_cast<int>(positive[0]));
        } else if (positive.size() >= 2 && equal) {
            TSArray letters;
            for (std::size_t i : positive) {
                letters.push_back(OptionLetter(static_cast<int>(i)));
            }
            q["type"] = 2;
            q["answer"] = JoinChoiceLetters(letters);
            q["subScore"] = Rounded(DefaultScore * weights[positive.front()] / 100);
        } else {
            q["type"] = 3;
            q["subScore"] = ordered_json::array();
            for (double weight : weights) {
                q["subScore"].push_back(Rounded(DefaultScore * weight / 100));
            }
        }
    }

    static double Rounded(double value) { return std::round(value * 100000) / 100000; }

    static void ApplyQuestionHint(const ordered_json& hint, ordered_json& q) {
        for (const char* key :
             {"part", "sno", "type", "intro", "answer", "score", "subScore", "required", "freeText"}) {
            if (hint.contains(key)) {
                q[key] = hint[key];
            }
        }
        if (q["type"] != 2 && q["type"] != 3 && !hint.contains("subScore")) {
            q.erase("subScore");
        }
    }

    const TInterchangeSettings& m_settings;
    TConvertedDocument& m_result;
    ordered_json m_document = {{"questions", ordered_json::array()}};
    ordered_json m_header = ordered_json::object();
    std::string m_category;
    std::size_t m_faultCount = 0;

public:
    const std::string& Category() const { return m_category; }
};

// The document around the questions: the title the user gave, else our own comment's, else the file
// name; the total score is the questions' sum unless our comment says otherwise.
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

// ---- GIFT out ---------------------------------------------------------------------------------------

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
    const std::int64_t type = IntegerOf(q, "type", 1);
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
    if (type == 1 && texts == std::vector<std::string>{"对", "错"} && (answer == "A" || answer == "B")) {
        return answer == "A" ? " {T}" : " {F}";
    }
    const TSArray right = ReadChoiceLetters(answer);
    auto isRight = [&](std::size_t i) {
        return std::find(right.begin(), right.end(), OptionLetter(static_cast<int>(i))) != right.end();
    };
    std::string block = " {";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string marker;
        if (type == 2) {
            marker = isRight(i)
                         ? "~" + Grade(100.0 / static_cast<double>(std::max<std::size_t>(right.size(), 1)))
                         : "~%-100%";
        } else if (type == 3) {
            const ordered_json scores =
                q.contains("subScore") && q["subScore"].is_array() ? q["subScore"] : ordered_json::array();
            double top = q.contains("score") ? NumberOf(q["score"]) : 0;
            for (const auto& score : scores) {
                top = std::max(top, NumberOf(score));
            }
            const double score = i < scores.size() ? NumberOf(scores[i]) : 0;
            marker = "~" + Grade(top > 0 ? 100 * score / top : 0);
        } else {
            marker = isRight(i) ? "=" : "~";
        }
        block += "\n\t" + marker + GiftEscape(texts[i]);
    }
    return block + "\n}";
}

// ---- Aiken ------------------------------------------------------------------------------------------

// "A. text" or "A) text": the option's index, -1 for any other line.
int AikenOptionIndex(std::string_view line) {
    if (line.size() < 3 || line[0] < 'A' || line[0] > 'Z' || (line[1] != '.' && line[1] != ')') ||
        (line[2] != ' ' && line[2] != '\t')) {
        return -1;
    }
    return line[0] - 'A';
}

}  // namespace

QuestionFileFormat FormatOfQuestionFile(std::string_view path) {
    const std::string lower = LowerAscii(path);
    auto endsWith = [&](std::string_view ending) {
        return lower.size() >= ending.size() &&
               lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
    };
    if (endsWith(".gift")) {
        return QuestionFileFormat::Gift;
    }
    if (endsWith(".txt")) {
        return QuestionFileFormat::Aiken;
    }
    return QuestionFileFormat::Json;
}

bool DecodeTextFile(std::string_view bytes, std::string& text) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    if (IsValidUtf8(bytes)) {
        text.assign(bytes);
        return true;
    }
    try {
        text = GbkToUtf8(bytes);
        return true;
    } catch (const GbkError&) {
        return false;
    }
}

TConvertedDocument ReadGift(std::string_view text, const TInterchangeSettings& settings) {
    TConvertedDocument result;
    if (!ReadableText(text, result)) {
        return result;
    }
    TGiftReader reader(settings, result);
    reader.Read(text);
    if (reader.Document()["questions"].empty() && result.faults.empty()) {
        result.faults.push_back("文件中没有可以导入的题目");
    }
    if (result.faults.empty()) {
        result.document =
            Document(reader.Document()["questions"], reader.Header(), reader.Category(), settings);
    }
    return result;
}

TConvertedDocument ReadAiken(std::string_view text, const TInterchangeSettings& settings) {
    TConvertedDocument result;
    if (!ReadableText(text, result)) {
        return result;
    }
    ordered_json questions = ordered_json::array();
    ordered_json question;
    std::size_t questionLine = 0;
    auto fault = [&](std::size_t line, const std::string& message) {
        result.faults.push_back(LineText(line) + "：" + message);
    };
    const std::vector<std::string> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trim(lines[i]);
        const std::size_t number = i + 1;
        if (line.empty()) {
            continue;
        }
        if (question.is_null()) {
            if (AikenOptionIndex(line) >= 0 || StartsWith(line, "ANSWER:")) {
                fault(number, "选项或答案前缺少题目");
                continue;
            }
            question = {{"part", 0},     {"sno", questions.size() + 1},
                        {"type", 1},     {"title", PlainToHtml(line)},
                        {"intro", ""},   {"options", ordered_json::array()},
                        {"answer", ""},  {"score", DefaultScore},
                        {"required", 0}, {"freeText", false}};
            questionLine = number;
            continue;
        }
        const int index = AikenOptionIndex(line);
        if (index >= 0) {
            if (index != static_cast<int>(question["options"].size())) {
                fault(number, "选项要按 A、B、C… 的顺序排列");
            }
            const std::string option = Trim(line.substr(3));
            if (option.find(ListSeparator) != std::string::npos) {
                fault(number, "选项不能含有字符 `");
            }
            question["options"].push_back(PlainToHtml(option));
            continue;
        }
        if (StartsWith(line, "ANSWER:")) {
            const std::string letter = Trim(line.substr(7));
            const int answer = letter.size() == 1 ? LetterIndex(letter) : -1;
            if (question["options"].size() < 2) {
                fault(questionLine, "题目至少要有两个选项");
            } else if (answer < 0 || answer >= static_cast<int>(question["options"].size())) {
                fault(number, "答案「" + letter + "」不是选项的字母");
            }
            question["answer"] = letter;
            questions.push_back(question);
            result.questionLines.push_back(questionLine);
            question = nullptr;
            continue;
        }
        fault(number, "这一行既不是选项（A. 或 A)）也不是 ANSWER: 行");
    }
    if (!question.is_null()) {
        fault(questionLine, "题目缺少 ANSWER: 行");
    }
    if (questions.empty() && result.faults.empty()) {
        result.faults.push_back("文件中没有可以导入的题目");
    }
    if (result.faults.empty()) {
        result.document = Document(std::move(questions), ordered_json::object(), "", settings);
    }
    return result;
}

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

std::string WithLineOfQuestion(const std::string& fault, const std::vector<std::size_t>& questionLines) {
    constexpr std::string_view prefix = "questions[";
    if (!StartsWith(fault, prefix)) {
        return fault;
    }
    const std::size_t end = fault.find(']');
    const std::optional<std::int64_t> index =
        end == std::string::npos ? std::nullopt
                                 : ParseInteger(fault.substr(prefix.size(), end - prefix.size()));
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= questionLines.size()) {
        return fault;
    }
    return LineText(questionLines[static_cast<std::size_t>(*index)]) + "：" + fault;
}

}  // namespace core::authoring

namespace core::authoring {

TQuestionFileImport ImportQuestionFile(TQuestionnaireFile& file, std::string_view path,
                                       std::string_view bytes, TInterchangeSettings settings,
                                       const std::string& now) {
    TQuestionFileImport imported;
    const QuestionFileFormat format = FormatOfQuestionFile(path);
    TConvertedDocument converted;
    if (format == QuestionFileFormat::Json) {
        converted.document.assign(bytes);
    } else {
        std::string text;
        if (!DecodeTextFile(bytes, text)) {
            imported.faults.push_back("文件既不是 UTF-8 也不是 GBK 文本");
            return imported;
        }
        if (settings.fallbackTitle.empty()) {
            settings.fallbackTitle = std::filesystem::path(std::string(path)).stem().string();
        }
        converted = format == QuestionFileFormat::Gift ? ReadGift(text, settings) : ReadAiken(text, settings);
        imported.skipped = converted.skipped;
        if (!converted.faults.empty()) {
            imported.faults = converted.faults;
            return imported;
        }
    }
    const TImportResult result = file.Import(converted.document, now);
    imported.questionnaireId = result.questionnaireId;
    for (const std::string& fault : result.faults) {
        imported.faults.push_back(WithLineOfQuestion(fault, converted.questionLines));
    }
    return imported;
}

std::string ExportQuestionFile(TQuestionnaireFile& file, std::string_view path,
                               std::int64_t questionnaireId) {
    const std::string document = file.Export(questionnaireId);
    return FormatOfQuestionFile(path) == QuestionFileFormat::Gift ? WriteGift(document) : document;
}

}  // namespace core::authoring

// Reads GIFT: questions separated by blank lines, "//" comments, "::name::", "[format]", and the
// answers between braces; each construct becomes the question of ours that holds it, or is left out.

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/Gbk.h"
#include "core/ListText.h"
#include "core/NumberText.h"
#include "core/authoring/InterchangeText.h"

namespace core::authoring {

using namespace interchange;

namespace {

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
            // "\%": an answer's text that begins with "%" rather than a weight.
            if (next == '\\' || next == '%' || GiftSpecials.find(next) != std::string_view::npos) {
                plain += next;
                ++i;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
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
            if (trimmed.starts_with("//")) {
                ReadComment(trimmed, i + 1, item.text.empty() ? pendingHints : item.hints);
                continue;
            }
            if (trimmed.empty()) {
                Finish(item, pendingHints);
                continue;
            }
            if (item.text.empty() && trimmed.starts_with("$CATEGORY:")) {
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
        if (!comment.starts_with(HintPrefix)) {
            return;
        }
        const std::string_view hint = std::string_view(comment).substr(HintPrefix.size());
        if (hint.starts_with(QuestionnaireHint)) {
            m_header = ParseHint(hint.substr(QuestionnaireHint.size()), line);
        } else if (hint.starts_with(QuestionHint)) {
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
        if (name.empty() || name.starts_with("$")) {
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
            const std::string why = "题目「" + Shorten(question.title) + "」" + question.skippedBecause;
            if (m_settings.strict) {
                m_result.faults.push_back(LineFault(item.line, why + "（严格模式下不导入）"));
            } else {
                m_result.skipped.push_back(LineText(item.line) + "：" + why + "，已跳过");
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
        m_result.faults.push_back(LineFault(line, message));
    }

    TGiftQuestion Parse(const TGiftItem& item) {
        TGiftQuestion question;
        std::string_view text = item.text;
        std::string name;
        std::string rest = Trim(text);
        if (rest.starts_with("::")) {
            const std::size_t end = FindUnescaped(rest, "::", 2);
            if (end == std::string::npos) {
                Fault(item.line, "题目名称的 :: 没有结束");
                return question;
            }
            name = Trim(GiftUnescape(std::string_view(rest).substr(2, end - 2)));
            rest = Trim(std::string_view(rest).substr(end + 2));
        }
        if (rest.starts_with("[")) {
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
        if (text.starts_with("%")) {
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
        const std::optional<double> weight = ParseNumber(Trim(text));
        if (!weight || *weight < -100 || *weight > 100) {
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
        q["type"] = QuestionTypeId(QuestionType::SingleChoice);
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
            q["type"] = QuestionTypeId(QuestionType::MultipleChoice);
            q["answer"] = JoinChoiceLetters(letters);
            q["subScore"] = Rounded(DefaultScore * weights[positive.front()] / 100);
        } else {
            q["type"] = QuestionTypeId(QuestionType::SpecialSingleChoice);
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
        if (!HasSubScore(KindOf(TypeOf(q)).scoring) && !hint.contains("subScore")) {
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

}  // namespace

TConvertedDocument ReadGift(std::string_view text, const TInterchangeSettings& settings) {
    TConvertedDocument result;
    if (!ReadableText(text, result)) {
        return result;
    }
    TGiftReader reader(settings, result);
    reader.Read(text);
    if (reader.Document()["questions"].empty() && result.faults.empty()) {
        result.faults.push_back(FileFault("文件中没有可以导入的题目"));
    }
    if (result.faults.empty()) {
        result.document =
            Document(reader.Document()["questions"], reader.Header(), reader.Category(), settings);
    }
    return result;
}

}  // namespace core::authoring

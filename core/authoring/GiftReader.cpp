// Reads GIFT as the quiz systems that define it do: questions separated by blank lines, "//" comments,
// "::name::", "[format]" tags, and the answers between braces; each construct becomes the question of
// ours that holds it, or is left out with a line. Our own comment line before a question is applied
// only while the question is as our export wrote it: an edited question is read from its text alone.

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/Gbk.h"
#include "core/ListText.h"
#include "core/NumberText.h"
#include "core/authoring/InterchangeText.h"
#include "core/authoring/TextLimits.h"

namespace core::authoring {

using namespace interchange;

namespace {

// The first position of token at or after from that no backslash escapes; npos when there is none.
std::size_t FindUnescaped(std::string_view text, std::string_view token, std::size_t from = 0) {
    // Scans left to right and skips the character after each backslash, so in "a\{b{" the token
    // "{" is found only at the last position; a token that would run past the end never matches.
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text.substr(i, token.size()) == token) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Turns "\n" into a line break and drops the backslash before another backslash, "%" or a GIFT
// special character; any other backslash, and a trailing one, is kept along with what follows it.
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
            // "\%": how our earlier exports wrote an answer that begins with "%".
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

// Takes a leading "[html]", "[plain]", "[moodle]" or "[markdown]" off the text; true for "[html]".
// Without a tag the text is left alone and fallback is the answer.
bool TakeFormat(std::string& text, bool fallback) {
    if (!text.starts_with("[")) {
        return fallback;
    }
    const std::size_t close = text.find(']');
    // A "[" with no "]", or an unknown tag such as "[b]", leaves the text untouched, since it may
    // be the question's own words.
    const std::string format = close == std::string::npos ? "" : LowerAscii(text.substr(1, close - 1));
    if (format != "html" && format != "plain" && format != "moodle" && format != "markdown") {
        return fallback;
    }
    text = Trim(std::string_view(text).substr(close + 1));
    return format == "html";
}

// One answer between the braces, after its weight, feedback and format tag are taken off.
struct TGiftChoice {
    bool right = false;  // written with "="
    std::optional<double> weight;
    std::string text;
    bool html = false;
};

enum class GiftKind { Description, Essay, TrueFalse, Choice, Skipped };

// What a question's text turned into; kind stays Description when parsing stops on a fault, and
// skippedBecause is filled only for Skipped.
struct TGiftQuestion {
    GiftKind kind = GiftKind::Description;
    std::string title;
    bool html = false;
    bool truth = false;
    std::vector<TGiftChoice> choices;
    std::string skippedBecause;
};

// One question's text parsed; faults (without their line) are added to faults.
class TGiftParser {
public:
    explicit TGiftParser(std::vector<std::string>& faults) : m_faults(faults) {}

    // Works through the text in order: optional "::name::", then the format tag, then the question
    // text up to the first unescaped "{", then the single braced answer block, which must end the
    // question. Each failed step records a fault or a skip reason and returns what was read so
    // far.
    TGiftQuestion Parse(std::string_view text) {
        TGiftQuestion question;
        std::string name;
        std::string rest = Trim(text);
        if (rest.starts_with("::")) {
            // A name that is never closed is no name: the text is read as it stands.
            const std::size_t end = FindUnescaped(rest, "::", 2);
            if (end != std::string::npos) {
                name = Trim(GiftUnescape(std::string_view(rest).substr(2, end - 2)));
                rest = Trim(std::string_view(rest).substr(end + 2));
            }
        }
        question.html = TakeFormat(rest, false);
        const std::size_t open = FindUnescaped(rest, "{");
        const std::string questionText = Trim(rest.substr(0, open));
        // With no text before the braces the name becomes the title, read as plain text whatever
        // the format tag said.
        question.title = questionText.empty() ? name : GiftUnescape(questionText);
        if (questionText.empty()) {
            question.html = false;
        }
        if (Trim(question.title).empty()) {
            m_faults.push_back("题目没有文字");
            return question;
        }
        if (open == std::string::npos) {
            if (FindUnescaped(rest, "}") != std::string::npos) {
                m_faults.push_back("有 } 而没有对应的 {");
            }
            question.kind = GiftKind::Description;
            return question;
        }
        const std::size_t close = FindUnescaped(rest, "}", open + 1);
        if (close == std::string::npos) {
            m_faults.push_back("{ 没有对应的 }");
            return question;
        }
        // Only the span between this "{" and its "}" is searched, so "{ a { b }" is refused as a
        // nested brace.
        if (FindUnescaped(std::string_view(rest).substr(0, close), "{", open + 1) != std::string::npos) {
            m_faults.push_back("答案中的 { 要写成 \\{");
            return question;
        }
        // Text after the closing brace means the answers sit inside the sentence, as in "The {=sky
        // ~sea} is blue".
        if (!Trim(std::string_view(rest).substr(close + 1)).empty()) {
            return Skip(question, "是填空题（答案写在句中），无法导入");
        }
        std::string answers = Trim(std::string_view(rest).substr(open + 1, close - open - 1));
        // "####" opens the question's general feedback, which runs to the closing brace.
        answers = Trim(answers.substr(0, FindUnescaped(answers, "####")));
        ReadAnswers(answers, question);
        return question;
    }

private:
    static TGiftQuestion Skip(TGiftQuestion question, const std::string& why) {
        question.kind = GiftKind::Skipped;
        question.skippedBecause = why;
        return question;
    }

    // Decides the kind from the answers' form, in this order: empty is an essay; a leading "#" is
    // numeric; a bare T, TRUE, F or FALSE before any "#" feedback is true-false. Otherwise the
    // answers are opened by "=" or "~", and may still turn out to be matching or short-answer
    // questions.
    void ReadAnswers(const std::string& answers, TGiftQuestion& question) {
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
        // Every unescaped "=" or "~" opens a new answer, so one inside an answer's text must be
        // escaped; "=a ~b" gives starts 0 and 3.
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (answers[i] == '\\') {
                ++i;
            } else if (answers[i] == '=' || answers[i] == '~') {
                starts.push_back(i);
            }
        }
        // Text before the first marker, as in "x =a", or text with no marker at all, belongs to no
        // answer.
        if (starts.empty() || starts.front() != 0) {
            m_faults.push_back("每个答案要以 = 或 ~ 开头");
            return;
        }
        starts.push_back(answers.size());
        std::vector<std::string_view> bodies;
        for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
            bodies.push_back(std::string_view(answers).substr(starts[k] + 1, starts[k + 1] - starts[k] - 1));
        }
        // Matching pairs every answer with "->"; one "->" among other answers is only text.
        if (std::all_of(bodies.begin(), bodies.end(), [](std::string_view body) {
                return FindUnescaped(body, "->") != std::string::npos;
            })) {
            question = Skip(question, "是匹配题，无法导入");
            return;
        }
        bool anyWrong = false;
        for (std::size_t k = 0; k < bodies.size(); ++k) {
            TGiftChoice choice;
            choice.right = answers[starts[k]] == '=';
            anyWrong = anyWrong || !choice.right;
            // A faulty answer stops the question here, leaving its kind Description with the fault
            // recorded.
            if (!ReadChoice(bodies[k], question.html, choice)) {
                return;
            }
            question.choices.push_back(choice);
        }
        // With only "=" answers, each is an accepted text rather than a choice among wrong ones.
        if (!anyWrong) {
            question = Skip(question, "是简答题（接受的答案文字），无法导入");
            return;
        }
        if (question.choices.size() > MaxOptions) {
            m_faults.push_back("选项多于 26 个（A 到 Z）");
            return;
        }
        question.kind = GiftKind::Choice;
    }

    // Takes off a leading "%weight%", then the "#" feedback, then a format tag (falling back to
    // the question's), and unescapes the rest.
    bool ReadChoice(std::string_view body, bool html, TGiftChoice& choice) {
        std::string text = Trim(body);
        if (text.starts_with("%")) {
            // Without a closing "%", inside is empty, so the whole text, "%" included, stays the
            // answer.
            const std::size_t end = text.find('%', 1);
            const std::string inside = end == std::string::npos ? "" : text.substr(1, end - 1);
            // Only a number between the signs is a weight; "%abc%x" is an answer's text, as other
            // readers take it.
            const bool numeric =
                !inside.empty() && inside.find_first_not_of("+-.0123456789eE \t") == std::string::npos;
            // "%50%Paris" sets weight 50 and leaves "Paris"; "%150%" looks numeric but fails the
            // range, which is a fault rather than text.
            if (numeric) {
                const std::optional<double> weight = ParseWeight(inside);
                if (!weight) {
                    m_faults.push_back("答案的分值 %…% 要是 -100 到 100 的数");
                    return false;
                }
                choice.weight = weight;
                text = Trim(std::string_view(text).substr(end + 1));
            }
        }
        text = Trim(text.substr(0, FindUnescaped(text, "#")));
        choice.html = TakeFormat(text, html);
        choice.text = Trim(GiftUnescape(text));
        if (choice.text.empty()) {
            m_faults.push_back("选项不能为空");
            return false;
        }
        return true;
    }

    // Both ends are included: -100 and 100 are accepted, 100.5 is not.
    static std::optional<double> ParseWeight(const std::string& text) {
        const std::optional<double> weight = ParseNumber(Trim(text));
        if (!weight || *weight < -100 || *weight > 100) {
            return std::nullopt;
        }
        return weight;
    }

    std::vector<std::string>& m_faults;
};

// Rounds to five decimal places, so 0.1234567 becomes 0.12346; used on every score derived from a
// percentage.
double Rounded(double value) {
    return std::round(value * 100000) / 100000;
}

// Joins the weights with "、", each followed by "%", for the note shown when weights cannot be
// kept.
std::string PercentList(const std::vector<double>& weights) {
    std::string list;
    for (double weight : weights) {
        list += (list.empty() ? "" : "、") + FormatNumber(weight) + "%";
    }
    return list;
}

// A title longer than a title may be: its first MaxTitleChars characters, cut where no character
// reference or tag is split, and the rest.
std::pair<std::string, std::string> SplitTitle(const std::string& html) {
    std::size_t cut = 0;
    std::size_t characters = 0;
    std::size_t lastSafe = 0;
    bool inTag = false;
    bool inReference = false;
    // Characters inside tags and references count toward the limit, but the cut only moves past a
    // character that leaves both closed; if the limit falls inside "<b>", the head ends before
    // "<".
    while (cut < html.size() && characters < MaxTitleChars) {
        const char c = html[cut];
        inTag = c == '<' ? true : (c == '>' ? false : inTag);
        inReference = c == '&' ? true : (c == ';' ? false : inReference);
        cut += Utf8CharacterLength(std::string_view(html).substr(cut));
        ++characters;
        if (!inTag && !inReference) {
            lastSafe = cut;
        }
    }
    return {html.substr(0, lastSafe), html.substr(lastSafe)};
}

// Weights as the quiz systems grade them: "=" is 100 %, "~" without a weight 0 %. One right answer is
// single choice; negative weights of the wrong ones, or partial weights beside one "=", give every
// option a score of its own (special single choice); several positive weights are multiple choice
// whose full answer is every positively weighted option.
void AddChoices(const TGiftQuestion& question, ordered_json& q, std::vector<std::string>& notes) {
    std::vector<double> weights;
    std::size_t rights = 0;
    for (const TGiftChoice& choice : question.choices) {
        q["options"].push_back(choice.html ? choice.text : PlainToHtml(choice.text));
        // By the rule above, "=A ~%50%B ~C" gives weights 100, 50 and 0.
        weights.push_back(choice.weight.value_or(choice.right ? 100.0 : 0.0));
        rights += choice.right ? 1 : 0;
    }
    std::vector<std::size_t> positive;
    bool anyNegative = false;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] > 0) {
            positive.push_back(i);
        }
        anyNegative = anyNegative || weights[i] < 0;
    }
    const bool oneFull = positive.size() == 1 && std::fabs(weights[positive[0]] - 100) < 1e-6;
    // No positive weight leaves the answer empty and the type single choice; one 100 % answer with
    // no negative weight is ordinary single choice.
    if (positive.empty() || (oneFull && !anyNegative)) {
        q["answer"] = positive.empty() ? "" : OptionLetter(static_cast<int>(positive[0]));
        return;
    }
    const bool anyFull = std::any_of(positive.begin(), positive.end(),
                                     [&](std::size_t i) { return weights[i] >= 100 - 1e-6; });
    // Multiple choice needs two positive answers, and either two "=" or no "=" and no full weight.
    // "~%50%A ~%50%B ~C" gives A and B with a sub score of half DefaultScore. "=A ~%50%B ~C" has
    // one "=", so it falls through to special single choice.
    if (positive.size() >= 2 && (rights >= 2 || (rights == 0 && !anyFull))) {
        TSArray letters;
        std::vector<double> positiveWeights;
        for (std::size_t i : positive) {
            letters.push_back(OptionLetter(static_cast<int>(i)));
            positiveWeights.push_back(weights[i]);
        }
        const double smallest = *std::min_element(positiveWeights.begin(), positiveWeights.end());
        const double largest = *std::max_element(positiveWeights.begin(), positiveWeights.end());
        q["type"] = QuestionTypeId(QuestionType::MultipleChoice);
        q["answer"] = JoinChoiceLetters(letters);
        // Partial credit uses the smallest positive weight, since one score must serve every
        // partly right answer.
        q["subScore"] = Rounded(DefaultScore * smallest / 100);
        if (largest - smallest > 1e-6) {
            notes.push_back("答案的分值（" + PercentList(positiveWeights) +
                            "）无法照样保存：按多选题导入，选全这些答案得满分，只选对一部分得 " +
                            FormatNumber(Rounded(DefaultScore * smallest / 100)) + " 分");
        }
        return;
    }
    // Here the answer stays empty and each option scores its weight's share of DefaultScore,
    // negatives included.
    q["type"] = QuestionTypeId(QuestionType::SpecialSingleChoice);
    q["subScore"] = ordered_json::array();
    for (double weight : weights) {
        q["subScore"].push_back(Rounded(DefaultScore * weight / 100));
    }
}

// Fills every column with a default first (part 0, number 1, single choice, no options, empty
// answer), so the kind branches only overwrite; an essay or description scores 0, and only an
// essay gets the free-text box.
ordered_json BuildQuestion(const TGiftQuestion& question, std::vector<std::string>& notes) {
    ordered_json q;
    q["part"] = 0;
    q["sno"] = 1;
    q["type"] = QuestionTypeId(QuestionType::SingleChoice);
    const std::string title = question.html ? question.title : PlainToHtml(question.title);
    q["title"] = title;
    q["intro"] = "";
    // An overlong title keeps its head and moves the rest into the intro, which is otherwise
    // empty.
    if (LongerThan(Trim(title), MaxTitleChars)) {
        auto [head, tail] = SplitTitle(Trim(title));
        q["title"] = head;
        q["intro"] = tail;
        notes.push_back("题目文字超过 " + std::to_string(MaxTitleChars) + " 个字符，其余部分放在题目说明中");
    }
    q["options"] = ordered_json::array();
    q["answer"] = "";
    q["score"] =
        question.kind == GiftKind::Essay || question.kind == GiftKind::Description ? 0 : DefaultScore;
    q["required"] = 0;
    q["freeText"] = question.kind == GiftKind::Essay;
    if (question.kind == GiftKind::TrueFalse) {
        // True-false becomes a two-option choice, true as A and false as B.
        q["options"] = {"对", "错"};
        q["answer"] = question.truth ? "A" : "B";
    } else if (question.kind == GiftKind::Choice) {
        AddChoices(question, q, notes);
    }
    return q;
}

// Whether key equals one of the C strings in keys.
bool IsHintKey(const std::string& key, const auto& keys) {
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* known) { return key == known; });
}

// One question's raw lines, the number of its first line, and the hint comments that go with it.
struct TGiftItem {
    std::size_t line = 0;
    std::string text;
    std::vector<ordered_json> hints;  // our comments before the question
};

class TGiftReader {
public:
    TGiftReader(const TInterchangeSettings& settings, TConvertedDocument& result)
        : m_settings(settings), m_result(result) {}

    // Gathers lines into a question until a blank line, then Finish parses it. Comment lines never
    // enter the text, and "$CATEGORY:" is a command only between questions. Once the value limit
    // stops the reader, the last question is not finished.
    void Read(std::string_view text) {
        TLineCursor lines(text);
        std::string_view raw;
        std::size_t number = 0;
        TGiftItem item;
        std::vector<ordered_json> pendingHints;
        while (!m_stopped && lines.Next(raw, number)) {
            const std::string trimmed = Trim(raw);
            if (trimmed.starts_with("//")) {
                // Hints seen before a question's first line wait in pendingHints, which survive
                // blank lines until the next question takes them; later hints go straight to the
                // current item.
                ReadComment(trimmed, number, item.text.empty() ? pendingHints : item.hints);
                continue;
            }
            if (trimmed.empty()) {
                Finish(item, pendingHints);
                continue;
            }
            if (item.text.empty() && trimmed.starts_with("$CATEGORY:")) {
                ReadCategory(trimmed.substr(10), number);
                continue;
            }
            if (item.text.empty()) {
                item.line = number;
            } else {
                item.text += '\n';
            }
            // The untrimmed line is kept; Add takes the question's digest over this text.
            item.text += raw;
        }
        if (!m_stopped) {
            Finish(item, pendingHints);
        }
    }

    ordered_json& Document() { return m_document; }
    const ordered_json& Header() const { return m_header; }
    const std::string& Category() const { return m_category; }

private:
    // Only comments opening with HintPrefix matter; a questionnaire hint replaces any earlier one,
    // while question hints accumulate.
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
        // Depth is checked on the raw text before parsing, and the parse throws nothing, so bad
        // JSON yields a non-object and a fault, with an empty object put in its place.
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
        // A path such as "$course$/top", whose only slash comes before "top", names the root and
        // is ignored; so is any last level that is empty or starts with "$".
        const bool root = slash != std::string::npos && name.starts_with("$") && name.find('/') == slash &&
                          Trim(name.substr(slash + 1)) == "top";
        name = Trim(name.substr(slash == std::string::npos ? 0 : slash + 1));
        ReplaceAll(name, "\x01", "/");
        if (name.empty() || name.starts_with("$") || root) {
            return;
        }
        if (LongerThan(name, MaxCategoryNameChars)) {
            const std::string shortened = FirstCharacters(name, MaxCategoryNameChars);
            m_result.skipped.push_back(LineNote(line, "类别名「" + name + "」超过 " +
                                                          std::to_string(MaxCategoryNameChars) +
                                                          " 个字符，缩短为「" + shortened + "」"));
            name = Trim(shortened);
        }
        // The first category read wins; a later, different one only adds a note.
        if (!m_category.empty() && m_category != name) {
            m_result.skipped.push_back(LineNote(line, "问卷只有一个类别，仍用「" + m_category + "」"));
            return;
        }
        m_category = name;
    }

    // Parses the collected text, reports parser faults at its first line, and adds the question
    // only if nothing faulted, neither in the parser nor since the previous question (a bad hint
    // comment, say). A skipped kind becomes a fault in strict mode and a note otherwise.
    void Finish(TGiftItem& item, std::vector<ordered_json>& pendingHints) {
        if (item.text.empty()) {
            return;
        }
        item.hints.insert(item.hints.begin(), pendingHints.begin(), pendingHints.end());
        pendingHints.clear();
        std::vector<std::string> faults;
        const TGiftQuestion question = TGiftParser(faults).Parse(item.text);
        for (const std::string& fault : faults) {
            Fault(item.line, fault);
        }
        if (faults.empty() && question.kind == GiftKind::Skipped) {
            const std::string why = "题目「" + Shorten(question.title) + "」" + question.skippedBecause;
            if (m_settings.strict) {
                Fault(item.line, why + "（严格模式下不导入）");
            } else {
                m_result.skipped.push_back(LineNote(item.line, why + "，已跳过"));
            }
        } else if (faults.empty() && m_faultCount == m_result.faults.size()) {
            Add(question, item);
        }
        // Recorded after every question, so the next one sees only faults raised since.
        m_faultCount = m_result.faults.size();
        item = TGiftItem();
    }

    // Counts UTF-8 characters, not bytes, so names are never cut inside a character.
    static std::string FirstCharacters(const std::string& text, std::size_t count) {
        std::string shown;
        std::size_t characters = 0;
        for (std::size_t i = 0; i < text.size() && characters < count; ++characters) {
            const std::size_t length = Utf8CharacterLength(std::string_view(text).substr(i));
            shown += text.substr(i, length);
            i += length;
        }
        return shown;
    }

    static std::string Shorten(const std::string& title) {
        const std::string shown = FirstCharacters(title, 30);
        // A title over 30 characters shows its first 30 and "…".
        return shown.size() < title.size() ? shown + "…" : shown;
    }

    void Fault(std::size_t line, const std::string& message) {
        m_result.faults.push_back(LineFault(line, message));
    }

    // Numbers questions in the order they are added and applies only the last hint, so a later
    // comment overrides an earlier one. It then checks the options and the running value count;
    // passing the limit faults and stops all further reading.
    void Add(const TGiftQuestion& question, const TGiftItem& item) {
        std::vector<std::string> notes;
        ordered_json q = BuildQuestion(question, notes);
        // Set before the hint, so a number in the hint replaces it.
        q["sno"] = m_document["questions"].size() + 1;
        if (!item.hints.empty()) {
            ApplyQuestionHint(item.hints.back(), QuestionDigest(item.text), q, notes);
        }
        for (const std::string& note : notes) {
            m_result.skipped.push_back(LineNote(item.line, note));
        }
        // Checked after the hint, so options taken from the hint are held to this rule too.
        for (const auto& option : q["options"]) {
            if (option.is_string() && option.get<std::string>().find(ListSeparator) != std::string::npos) {
                Fault(item.line, "选项不能含有字符 `");
                return;
            }
        }
        m_values += ValuesOf(q);
        if (m_values > MaxConvertedValues) {
            m_result.faults.push_back(TooManyValuesFault(item.line));
            m_stopped = true;
            return;
        }
        m_document["questions"].push_back(std::move(q));
        m_result.questionLines.push_back(item.line);
    }

    // Our comment applies whole while the question is as our export wrote it; after an edit only what
    // the text cannot say (number, part, intro, required, free-text box) is taken from it.
    static void ApplyQuestionHint(const ordered_json& hint, const std::string& digest, ordered_json& q,
                                  std::vector<std::string>& notes) {
        const auto written = hint.find(DigestKey);
        // The question counts as untouched only when the hint's digest is a string equal to this
        // text's digest; a hint with no digest counts as edited.
        const bool untouched = written != hint.end() && written->is_string() && *written == digest;
        bool ignored = false;
        for (const auto& item : hint.items()) {
            if (IsHintKey(item.key(), PlacementHintKeys) ||
                (untouched && IsHintKey(item.key(), QuestionHintKeys))) {
                if (item.value().is_null()) {
                    q.erase(item.key());  // what the text gives and the question did not have
                } else if (item.key() == "intro" && !untouched && !q["intro"].get<std::string>().empty()) {
                    // An edited text too long for a title already continues in the intro.
                    const std::string noted = item.value().is_string() ? item.value().get<std::string>() : "";
                    q["intro"] = q["intro"].get<std::string>() + (noted.empty() ? "" : "<br>" + noted);
                } else {
                    q[item.key()] = item.value();
                }
            } else if (IsHintKey(item.key(), QuestionHintKeys)) {
                ignored = true;
            }
        }
        if (!untouched && written != hint.end()) {
            notes.push_back("题目已在文件中修改，按文件中的答案导入");
        } else if (ignored) {
            // A comment of an earlier export, without a digest: whether the question was edited is unknown.
            notes.push_back("注释来自较早的导出，无法确认题目未被修改，按文件中的答案导入");
        }
        // Done last because the hint may have changed the type, which can leave a sub score that
        // type does not use.
        if (!HasSubScore(KindOf(TypeOf(q)).scoring)) {
            q.erase("subScore");
        }
    }

    const TInterchangeSettings& m_settings;
    TConvertedDocument& m_result;
    // Questions added so far; each new number is this array's size plus one.
    ordered_json m_document = {{"questions", ordered_json::array()}};
    ordered_json m_header = ordered_json::object();
    std::string m_category;
    // The number of result faults when the previous question finished.
    std::size_t m_faultCount = 0;
    // Running sum of ValuesOf over the added questions, checked against MaxConvertedValues.
    std::size_t m_values = 0;
    bool m_stopped = false;
};

}  // namespace

namespace interchange {

// Parses one question's text with no hints, numbering or notes kept; null when it faulted or is a
// kind that cannot be imported.
ordered_json ReadGiftQuestionAlone(std::string_view text) {
    std::vector<std::string> faults;
    const TGiftQuestion question = TGiftParser(faults).Parse(text);
    if (!faults.empty() || question.kind == GiftKind::Skipped) {
        return nullptr;
    }
    std::vector<std::string> notes;
    return BuildQuestion(question, notes);
}

}  // namespace interchange

// Unreadable text returns the result as ReadableText left it. The document is built only when no
// fault arose, and a file with no question and no fault gets a fault of its own.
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
            Document(std::move(reader.Document()["questions"]), reader.Header(), reader.Category(), settings);
    }
    return result;
}

}  // namespace core::authoring

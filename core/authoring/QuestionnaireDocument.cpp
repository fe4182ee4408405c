/*
 * Reads a questionnaire JSON document into TFileQuestionnaire in two passes, each fault carrying a
 * place such as "questions[3].answer" and English and Chinese text. The size is checked first.
 * TShapeCheck then streams the text through nlohmann's SAX parser to refuse deep nesting, too many
 * values and NUL characters before any tree exists. Only a clean pass lets the full tree be parsed
 * and walked by TDocumentReader, which checks keys, types, ranges and lengths. Both passes add to
 * one TFaultList, which lists up to MaxListedFileFaults faults and counts the rest.
 * ReadQuestionnaireFileText loads a file under the same byte limit, and CheckQuestionnaireDocument
 * keeps only the faults.
 */
#include "core/authoring/QuestionnaireDocument.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/ListText.h"
#include "core/NumberText.h"
#include "core/QuestionKinds.h"
#include "core/authoring/AuthoringTexts.h"
#include "core/authoring/Base64.h"
#include "core/authoring/ChoiceAnswer.h"
#include "core/authoring/QuestionnaireStore.h"
#include "core/authoring/TextLimits.h"

using nlohmann::ordered_json;

namespace core::authoring {

namespace {

// Options are named by the letters A to Z, so a question holds at most 26.
constexpr int MaxOptions = 26;
constexpr const char* DocumentPlace = "(document)";

// Example: ("questions", 3, "answer") gives "questions[3].answer"; an empty key gives just
// "parts[0]".
std::string Place(const std::string& list, std::size_t index, const std::string& key) {
    return list + "[" + std::to_string(index) + "]" + (key.empty() ? "" : "." + key);
}

// A key as a place: an empty key would leave no place to print.
std::string KeyPlace(const std::string& key) {
    return key.empty() ? "\"\"" : key;
}

// The faults of one document; past MaxListedFileFaults only counted.
class TFaultList {
public:
    explicit TFaultList(std::vector<TFileFault>& faults) : m_faults(faults) {}

    // Faults past the limit are only counted, so a document full of errors still yields a bounded
    // list.
    void Add(std::string place, std::string english, std::string chinese) {
        if (m_faults.size() < MaxListedFileFaults) {
            m_faults.push_back({std::move(place), std::move(english), std::move(chinese)});
        } else {
            ++m_unlisted;
        }
    }
    // The SAX callbacks check Full to stop the parse once nothing more can be listed.
    bool Full() const { return m_faults.size() >= MaxListedFileFaults; }
    bool Empty() const { return m_faults.empty(); }

    // Says how many faults were left out.
    void Finish() {
        // The summary entry comes after the limit, so the list can end one longer than
        // MaxListedFileFaults. m_unlisted is reset so a second Finish adds nothing.
        if (m_unlisted > 0) {
            m_faults.push_back({DocumentPlace, "and " + std::to_string(m_unlisted) + " more faults",
                                "另有 " + std::to_string(m_unlisted) + " 处错误"});
            m_unlisted = 0;
        }
    }

private:
    std::vector<TFileFault>& m_faults;
    std::size_t m_unlisted = 0;
};

// A first pass over the text, before any value is built: the nesting, the number of values and NUL
// characters in texts, each refused with its place. The parser itself keeps its state in a list,
// so no input deepens the stack here; stopping at the first level past the format's keeps the
// document built afterwards (and every walk over it) within that depth.
class TShapeCheck : public nlohmann::json_sax<ordered_json> {
public:
    explicit TShapeCheck(TFaultList& faults) : m_faults(faults) {}

    // Each scalar counts as one value and moves its list's index on.
    bool null() override { return Scalar(); }
    bool boolean(bool) override { return Scalar(); }
    bool number_integer(number_integer_t) override { return Scalar(); }
    bool number_unsigned(number_unsigned_t) override { return Scalar(); }
    bool number_float(number_float_t, const string_t&) override { return Scalar(); }
    bool binary(binary_t&) override { return Scalar(); }
    bool string(string_t& text) override {
        // A NUL inside a string is refused at that string's place, e.g. "questions[0].title". The
        // parse goes on so later faults are listed too.
        if (text.find('\0') != std::string::npos) {
            NulFault(Where());
        }
        return Scalar();
    }
    bool key(string_t& name) override {
        // The key is recorded in the innermost frame before the NUL check, so the place names the
        // key itself. key() is only called inside an object, so back() is that object's frame.
        m_frames.back().key = name;
        if (name.find('\0') != std::string::npos) {
            NulFault(Where());
        }
        // Keys are not values and are not counted; the parse stops here only when the fault list
        // is full.
        return !m_faults.Full();
    }
    bool start_object(std::size_t) override { return Open(false); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    // nlohmann passes its syntax or encoding error message; returning false ends the parse with
    // this one fault at the document's place.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        m_faults.Add(DocumentPlace, std::string("not valid UTF-8 JSON: ") + error.what(),
                     std::string("不是有效的 UTF-8 JSON：") + error.what());
        return false;
    }

private:
    struct Frame {
        bool list = false;
        // Advance moves the index after each finished item, so while an item is read the index
        // equals its position.
        std::size_t index = 0;  // a list: the item being read
        std::string key;        // an object: the key being read
    };

    // Example: frames object(key "questions"), list(index 2), object(key "title") give
    // "questions[2].title"; with no frames, as for a top-level scalar, the result is "(document)".
    std::string Where() const {
        std::string place;
        for (const Frame& frame : m_frames) {
            if (frame.list) {
                place += "[" + std::to_string(frame.index) + "]";
            } else {
                place += (place.empty() ? "" : ".") + KeyPlace(frame.key);
            }
        }
        // A key may hold anything; the place is printed.
        ReplaceAll(place, std::string_view("\0", 1), "\\u0000");
        return place.empty() ? DocumentPlace : place;
    }

    void NulFault(const std::string& place) {
        m_faults.Add(place, "must not contain the character NUL (\\u0000)", "不能含有空字符（\\u0000）");
    }

    // Containers and scalars both count. Past MaxQuestionnaireFileValues one fault is added and
    // false stops the parse, so the tree built later never holds more values.
    bool Count() {
        if (++m_values > MaxQuestionnaireFileValues) {
            m_faults.Add(DocumentPlace,
                         "holds more than " + std::to_string(MaxQuestionnaireFileValues) + " values",
                         "含有超过 " + std::to_string(MaxQuestionnaireFileValues) + " 个值");
            return false;
        }
        return true;
    }

    void Advance() {
        // Only list frames have positions to advance; an object's next member arrives through
        // key().
        if (!m_frames.empty() && m_frames.back().list) {
            ++m_frames.back().index;
        }
    }

    bool Scalar() {
        Advance();
        return Count() && !m_faults.Full();
    }

    bool Open(bool list) {
        // Refused before the frame is pushed, so m_frames never exceeds MaxQuestionnaireFileDepth;
        // the fault's place is that of the container that would go too deep.
        if (m_frames.size() >= MaxQuestionnaireFileDepth) {
            m_faults.Add(Where(), "nested deeper than a questionnaire file goes",
                         "嵌套层数超过问卷文件的格式");
            return false;
        }
        m_frames.push_back({list, 0, {}});
        // The container itself counts as one value.
        return Count();
    }

    bool Close() {
        // Popped first, so Advance moves the parent list past the finished container.
        m_frames.pop_back();
        Advance();
        return !m_faults.Full();
    }

    TFaultList& m_faults;
    std::vector<Frame> m_frames;
    std::size_t m_values = 0;
};

// Reads the document into the file model, collecting every fault with its place.
class TDocumentReader {
public:
    explicit TDocumentReader(TFaultList& faults) : m_faults(faults) {}

    TFileQuestionnaire Read(const ordered_json& document) {
        TFileQuestionnaire file;
        // A document that is not an object yields an empty questionnaire with this single fault.
        if (!document.is_object()) {
            Fault(DocumentPlace, "must be a JSON object", "必须是 JSON 对象");
            return file;
        }
        // Every top-level key is checked against the known set before any is read.
        Keys(document, "",
             {"format", "title", "content", "evaluation", "score", "category", "parts", "questions",
              "attachments"});
        const auto format = document.find("format");
        // The format number must be an integer equal to QuestionnaireFileFormat; a missing key and
        // another number give the same fault.
        if (format == document.end() || !format->is_number_integer() || *format != QuestionnaireFileFormat) {
            Fault("format", "must be " + std::to_string(QuestionnaireFileFormat),
                  "必须是 " + std::to_string(QuestionnaireFileFormat));
        }
        file.title = Text(document, "title", "title", true);
        file.content = Text(document, "content", "content", false);
        file.evaluation = Text(document, "evaluation", "evaluation", false);
        // Lengths are measured on the trimmed text, the form the column will hold.
        Length(Trim(file.title), MaxTitleChars, "title");
        Length(Trim(file.content), MaxHtmlChars, "content");
        Length(Trim(file.evaluation), MaxHtmlChars, "evaluation");
        // A missing score reads as 0; a non-number is a fault and also reads as 0.
        file.score = Number(document, "score", "score").value_or(0);
        file.category = Trim(Text(document, "category", "category", false));
        Length(file.category, MaxCategoryNameChars, "category");
        // Parts are read before questions because a question's "part" is checked against the
        // number of parts read.
        const ordered_json* parts = List(document, "parts");
        for (std::size_t index = 0; parts != nullptr && index < parts->size(); ++index) {
            ReadPart((*parts)[index], index, file);
        }
        const ordered_json* questions = List(document, "questions");
        for (std::size_t index = 0; questions != nullptr && index < questions->size(); ++index) {
            ReadQuestion((*questions)[index], index, file);
        }
        const ordered_json* attachments = List(document, "attachments");
        for (std::size_t index = 0; attachments != nullptr && index < attachments->size(); ++index) {
            ReadAttachment((*attachments)[index], index, file);
        }
        return file;
    }

private:
    void Fault(const std::string& place, const std::string& english, const std::string& chinese) {
        m_faults.Add(place, english, chinese);
    }

    // The stored text is checked, so the limit means what the column holds.
    void Length(const std::string& stored, std::size_t limit, const std::string& place) {
        if (LongerThan(stored, limit)) {
            Fault(place, "longer than " + std::to_string(limit) + " characters",
                  "超过 " + std::to_string(limit) + " 个字符");
        }
    }

    bool Object(const ordered_json& value, const std::string& place) {
        if (!value.is_object()) {
            Fault(place, "must be an object", "必须是对象");
            return false;
        }
        return true;
    }

    // A misspelt key would otherwise be dropped without a word.
    void Keys(const ordered_json& object, const std::string& prefix, const std::set<std::string>& known) {
        for (const auto& item : object.items()) {
            if (!known.contains(item.key())) {
                Fault(prefix + KeyPlace(item.key()), "unknown key", "未知的键");
            }
        }
    }

    // A missing list is no fault, while a present non-list is; both return null, so the caller's
    // loop reads nothing.
    const ordered_json* List(const ordered_json& object, const char* key) {
        const auto found = object.find(key);
        if (found == object.end()) {
            return nullptr;
        }
        if (!found->is_array()) {
            Fault(key, "must be a list", "必须是列表");
            return nullptr;
        }
        return &*found;
    }

    std::string Text(const ordered_json& object, const char* key, const std::string& place, bool required) {
        const auto found = object.find(key);
        // Missing and null are treated alike: the result is empty text, with a fault only when the
        // item is required.
        if (found == object.end() || found->is_null()) {
            if (required) {
                Fault(place, "missing", "缺少此项");
            }
            return {};
        }
        if (!found->is_string()) {
            Fault(place, "must be a text", "必须是文本");
            return {};
        }
        std::string text = found->get<std::string>();
        // A required text of only whitespace is refused as empty, but the text is returned
        // untrimmed.
        if (required && Trim(text).empty()) {
            Fault(place, "must not be empty", "不能为空");
        }
        return text;
    }

    std::optional<double> Number(const ordered_json& object, const char* key, const std::string& place) {
        const auto found = object.find(key);
        if (found == object.end()) {
            return std::nullopt;
        }
        // Integers pass too and are read as double; an infinite or NaN value is refused.
        if (!found->is_number() || !std::isfinite(found->get<double>())) {
            Fault(place, "must be a number", "必须是数字");
            return std::nullopt;
        }
        return found->get<double>();
    }

    std::optional<std::int64_t> Integer(const ordered_json& object, const char* key, const std::string& place,
                                        std::int64_t low, std::int64_t high, std::int64_t missing) {
        const auto found = object.find(key);
        // An absent key gives the caller's default without a fault. A value that is not an integer
        // or lies outside [low, high] gives a fault and nullopt, leaving the caller's value_or to
        // decide.
        if (found == object.end()) {
            return missing;
        }
        if (!found->is_number_integer() || *found < low || *found > high) {
            Fault(place, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high),
                  "必须是 " + std::to_string(low) + " 到 " + std::to_string(high) + " 的整数");
            return std::nullopt;
        }
        return found->get<std::int64_t>();
    }

    void ReadPart(const ordered_json& part, std::size_t index, TFileQuestionnaire& file) {
        const std::string place = Place("parts", index, "");
        if (!Object(part, place)) {
            return;
        }
        Keys(part, place + ".", {"title", "intro"});
        TFilePart read{Text(part, "title", place + ".title", true),
                       Text(part, "intro", place + ".intro", false)};
        // The stored form of the part is measured, so the limits apply to the column values.
        const TStoredPart stored = StoredPart(read.title, read.intro);
        Length(stored.title, MaxTitleChars, place + ".title");
        Length(stored.intro, MaxHtmlChars, place + ".intro");
        // The part is kept even when it has faults, so file.parts.size() counts every part that is
        // an object.
        file.parts.push_back(std::move(read));
    }

    void ReadQuestion(const ordered_json& question, std::size_t index, TFileQuestionnaire& file) {
        const std::string place = Place("questions", index, "");
        if (!Object(question, place)) {
            return;
        }
        Keys(question, place + ".",
             {"part", "sno", "type", "title", "intro", "options", "answer", "score", "subScore", "required",
              "freeText"});
        auto at = [&](const char* key) { return Place("questions", index, key); };
        TFileQuestion read;
        // 0 is allowed and is also the default when "part" is absent; the upper bound is the
        // number of parts read, and a refused value reads as 0.
        read.part = static_cast<std::size_t>(
            Integer(question, "part", at("part"), 0, static_cast<std::int64_t>(file.parts.size()), 0)
                .value_or(0));
        // The number must fit a 32-bit int; an absent or refused one reads as 1.
        read.input.sno = std::to_string(
            Integer(question, "sno", at("sno"), 0, std::numeric_limits<std::int32_t>::max(), 1).value_or(1));
        const std::optional<std::int64_t> typeNumber =
            Integer(question, "type", at("type"), QuestionTypeId(StoredKinds().front().type),
                    QuestionTypeId(StoredKinds().back().type), 0);
        // 0 is the value Integer returns for an absent "type"; a refused one has already had its
        // own fault.
        if (typeNumber == 0) {
            Fault(at("type"), "missing", "缺少此项");
        }
        // Other when the number is missing or refused: the question is then only read for its faults.
        const QuestionType type = QuestionTypeCode(typeNumber.value_or(0));
        read.input.questionTypeId = QuestionTypeId(type);
        read.input.title = Text(question, "title", at("title"), true);
        read.input.intro = Text(question, "intro", at("intro"), false);
        // Options are read before the answer and subScore because both are checked against
        // options.size().
        const TSArray options = Options(question, at("options"));
        read.input.content = JoinList(options);
        const TChoiceAnswer answer =
            ReadChoiceAnswer(Text(question, "answer", at("answer"), false), options.size(), type);
        if (answer.fault) {
            Fault(at("answer"), answer.fault->english, answer.fault->chinese);
        }
        read.input.answer = answer.stored;
        read.input.score = FormatNumber(Number(question, "score", at("score")).value_or(0));
        read.input.subScore = SubScore(question, type, options.size(), at("subScore"));
        const auto freeText = question.find("freeText");
        if (freeText != question.end() && !freeText->is_boolean()) {
            Fault(at("freeText"), "must be true or false", "必须是 true 或 false");
        }
        // freeText counts only when it is literally true; a non-boolean is a fault and counts as
        // false.
        read.input.specialAnswer = freeText != question.end() && *freeText == true;
        read.input.required =
            static_cast<int>(Integer(question, "required", at("required"), 0, 3, 0).value_or(0));
        // The required value must agree with the question: RequiresChoice needs options, and
        // RequiresFreeText needs freeText true.
        if (RequiresChoice(read.input.required) && options.empty()) {
            Fault(at("required"), "an option cannot be required of a question without options",
                  "没有选项的题目不能要求必选");
        }
        if (RequiresFreeText(read.input.required) && !read.input.specialAnswer) {
            Fault(at("required"), "the free text cannot be required when freeText is false",
                  "freeText 为 false 时不能要求反馈必填");
        }
        // StoredQuestion trims and converts as the editor does, so typed and imported questions
        // meet the same limits.
        const TQuestion stored = StoredQuestion(read.input);
        Length(stored.Title, MaxTitleChars, at("title"));
        Length(stored.Intro, MaxHtmlChars, at("intro"));
        Length(stored.Content, MaxHtmlChars, at("options"));
        // A file with a fault stores nothing: the rest is only read for its faults, so a million
        // faulty items do not pile up in memory.
        if (m_faults.Empty()) {
            file.questions.push_back(std::move(read));
        }
    }

    TSArray Options(const ordered_json& question, const std::string& place) {
        TSArray options;
        const auto found = question.find("options");
        if (found == question.end()) {
            return options;
        }
        if (!found->is_array()) {
            Fault(place, "must be a list of texts", "必须是文本列表");
            return options;
        }
        // Too many options is a fault, but every item is still checked so each faulty option is
        // listed as well.
        if (found->size() > MaxOptions) {
            Fault(place, "at most " + std::to_string(MaxOptions) + " options (A to Z)",
                  "最多 " + std::to_string(MaxOptions) + " 个选项（A 到 Z）");
        }
        for (std::size_t i = 0; i < found->size(); ++i) {
            const ordered_json& option = (*found)[i];
            const std::string optionPlace = place + "[" + std::to_string(i) + "]";
            if (!option.is_string()) {
                Fault(optionPlace, "must be a text", "必须是文本");
                // A non-text item is left out, so options.size() counts only the texts.
                continue;
            }
            const std::string& text = option.get_ref<const std::string&>();
            // The options are joined with ListSeparator into one column, so a separator inside an
            // option would split it.
            if (text.find(ListSeparator) != std::string::npos) {
                Fault(optionPlace, "must not contain the character `", "不能含有字符 `");
            }
            // An empty option shows an empty line to choose and is written by no other format.
            if (Trim(text).empty()) {
                Fault(optionPlace, "must not be empty", "不能为空");
            }
            // Line breaks in an option become "<br>", as in the editor's stored form.
            options.push_back(BreaksToHtml(text));
        }
        return options;
    }

    std::string SubScore(const ordered_json& question, QuestionType type, std::size_t optionCount,
                         const std::string& place) {
        const auto found = question.find("subScore");
        if (found == question.end()) {
            return {};
        }
        // The type's scoring decides the shape of subScore; kinds with None or Answer scoring
        // break out to NoSubScoreFault.
        switch (KindOf(type).scoring) {
            case Scoring::None:
            case Scoring::Answer:
                break;
            case Scoring::AnswerWithPartial:
                // AnswerWithPartial takes one finite number, stored in FormatNumber's form.
                if (!found->is_number() || !std::isfinite(found->get<double>())) {
                    Fault(place, "must be a number for a multiple choice question",
                          "多选题的附加分值必须是一个数字");
                    return {};
                }
                return FormatNumber(found->get<double>());
            case Scoring::PerOption: {
                if (!found->is_array() ||
                    std::any_of(found->begin(), found->end(), [](const ordered_json& n) {
                        return !n.is_number() || !std::isfinite(n.get<double>());
                    })) {
                    Fault(place, "must be a list of numbers, one per option", "必须是数字列表，每个选项一个");
                    return {};
                }
                // Fewer numbers than options are accepted and more are refused. Example: with
                // three options [1, 0.5] passes and [1, 0, 0, 2] does not.
                if (found->size() > optionCount) {
                    Fault(place, "has more numbers than the question has options", "分值个数多于选项个数");
                    return {};
                }
                TFArray scores;
                for (const ordered_json& number : *found) {
                    scores.push_back(number.get<double>());
                }
                return JoinScores(scores);
            }
        }
        NoSubScoreFault(place);
        return {};
    }

    // Names the kinds that take a SubScore, with their numbers: "多选题（2）和特殊单选题（3）".
    void NoSubScoreFault(const std::string& place) {
        // Collects, in StoredKinds order, the kinds whose scoring has a SubScore.
        std::vector<const TQuestionKind*> kinds;
        for (const TQuestionKind& kind : StoredKinds()) {
            if (HasSubScore(kind.scoring)) {
                kinds.push_back(&kind);
            }
        }
        std::string english;
        std::string chinese;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const bool last = i + 1 == kinds.size();
            const std::string number = std::to_string(QuestionTypeId(kinds[i]->type));
            // Joins with ", " between names and " and " before the last: kinds A (2), B (3), C (5)
            // give "A (2), B (3) and C (5)", and a single kind gives just its own name.
            english += (i == 0 ? ""
                        : last ? " and "
                               : ", ") +
                       std::string(kinds[i]->englishName) + " (" + number + ")";
            chinese += (i == 0 ? ""
                        : last ? "和"
                               : "、") +
                       std::string(kinds[i]->name) + "题（" + number + "）";
        }
        Fault(place, "only " + english + " questions have one", "只有" + chinese + "才有附加分值");
    }

    void ReadAttachment(const ordered_json& attachment, std::size_t index, TFileQuestionnaire& file) {
        const std::string place = Place("attachments", index, "");
        if (!Object(attachment, place)) {
            return;
        }
        Keys(attachment, place + ".", {"path", "name", "data"});
        TFileAttachment read;
        read.path = Text(attachment, "path", place + ".path", true);
        read.name = Text(attachment, "name", place + ".name", false);
        // Takes what follows the last "/"; with no "/", rfind gives npos and npos + 1 wraps to 0,
        // so the whole path is the file name.
        const std::string fileName = read.path.substr(read.path.rfind('/') + 1);
        // Only a name directly inside one of these two folders passes:
        // "Attachment/Question/a/b.png" has file name "b.png" and matches neither.
        if (read.path == "Attachment/Questionnaire/" + fileName) {
            // A path under Attachment/Question leaves owner at its default.
            read.owner = OwnerKind::Questionnaire;
        } else if (read.path != "Attachment/Question/" + fileName) {
            Fault(place + ".path", "must be Attachment/Questionnaire/<name> or Attachment/Question/<name>",
                  "必须是 Attachment/Questionnaire/<文件名> 或 Attachment/Question/<文件名>");
        }
        // The file name must be non-empty, free of backslashes and of a kind that one of the four
        // media kinds accepts.
        if (fileName.empty() || fileName.find('\\') != std::string::npos ||
            !(AcceptsFile(MediaKind::Image, fileName) || AcceptsFile(MediaKind::Flash, fileName) ||
              AcceptsFile(MediaKind::WMV, fileName) || AcceptsFile(MediaKind::RM, fileName))) {
            Fault(place + ".path", "must name a picture, .swf, .wmv, .rm or .rmvb file",
                  "必须是图片、.swf、.wmv、.rm 或 .rmvb 文件");
        }
        // The name the file is stored under comes from the path too.
        Length(read.name.empty() ? read.path : read.name, MaxAttachmentNameChars,
               place + (read.name.empty() ? ".path" : ".name"));
        // data is an optional text; text that DecodeBase64 refuses is a fault, and no bytes are
        // stored for it.
        std::optional<std::string> bytes = DecodeBase64(Text(attachment, "data", place + ".data", false));
        if (!bytes) {
            Fault(place + ".data", "must be base64", "必须是 base64 编码");
        }
        read.bytes = std::move(bytes).value_or("");
        // Like questions, attachments are kept only while the document has no fault at all.
        if (m_faults.Empty()) {
            file.attachments.push_back(std::move(read));
        }
    }

    TFaultList& m_faults;
};

// "68.3": a size in megabytes, to one decimal rounded up, so that a file over the limit never reads as
// the limit itself.
std::string MegabytesText(std::uintmax_t bytes) {
    // Ceiling division in tenths of a megabyte. Example: 1,048,577 bytes gives (10,485,770 +
    // 1,048,575) / 1,048,576 = 11 tenths, so "1.1", never "1.0".
    const std::uintmax_t tenths = (bytes * 10 + 1024 * 1024 - 1) / (1024 * 1024);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

TFileQuestionnaire ReadQuestionnaireDocument(std::string_view text, std::vector<TFileFault>& faultList) {
    TFaultList faults(faultList);
    TFileQuestionnaire file;
    // The byte limit is checked before any parsing; an oversize text gets only this fault.
    if (text.size() > MaxQuestionnaireFileBytes) {
        faults.Add(DocumentPlace,
                   "larger than " + std::to_string(MaxQuestionnaireFileBytes / (1024 * 1024)) + " MB",
                   "超过 " + std::to_string(MaxQuestionnaireFileBytes / (1024 * 1024)) + " MB");
        return file;
    }
    TShapeCheck shape(faults);
    // Any fault from the shape pass, even one the parser went on past, ends the read with an empty
    // questionnaire.
    if (!ordered_json::sax_parse(text.begin(), text.end(), &shape) || !faults.Empty()) {
        faults.Finish();
        return file;
    }
    {
        // The shape pass has already accepted this text, so the full parse builds a tree within
        // the depth and value limits. The block frees that tree before the faults are finished and
        // the file returned.
        const ordered_json document = ordered_json::parse(text.begin(), text.end());
        file = TDocumentReader(faults).Read(document);
    }
    faults.Finish();
    return file;
}

std::string ReadQuestionnaireFileText(const std::string& path) {
    // Every question about the file goes through an error code: a symlink loop or a name too long
    // is a message like a missing file, never an exception of another kind.
    std::error_code error;
    // With an error_code, status reports failures in error instead of throwing filesystem_error.
    const auto status = std::filesystem::status(path, error);
    // Missing paths, directories and other non-regular files are all refused with the same Chinese
    // message.
    if (error || !std::filesystem::is_regular_file(status)) {
        throw QuestionnaireFileError(
            "cannot read \"" + path + "\": " + (error ? error.message() : "not a file"),
            "无法读取文件“" + path + "”");
    }
    // The size decides before a byte is read, whatever the file holds.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        throw QuestionnaireFileError("cannot read \"" + path + "\": " + error.message(),
                                     "无法读取文件“" + path + "”");
    }
    if (size > MaxQuestionnaireFileBytes) {
        const std::string limit = std::to_string(MaxQuestionnaireFileBytes / (1024 * 1024));
        const std::string megabytes = MegabytesText(size);
        throw QuestionnaireFileError("\"" + path + "\" is " + megabytes + " MB, larger than the " + limit +
                                         " MB a questionnaire, GIFT or Aiken file may be",
                                     "文件“" + path + "”有 " + megabytes + " MB，超过 " + limit +
                                         " MB（问卷、GIFT 和 Aiken 文件最多这么大）");
    }
    std::ifstream file(path, std::ios::binary);
    // The buffer is sized up front from file_size and filled by one read.
    std::string text(static_cast<std::size_t>(size), '\0');
    // A file that grew since is cut at the size read; one that shrank fails the read.
    if (!file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        throw QuestionnaireFileError("cannot read \"" + path + "\"", "无法读取文件“" + path + "”");
    }
    return text;
}

std::vector<TFileFault> CheckQuestionnaireDocument(std::string_view document) {
    std::vector<TFileFault> faults;
    // The questionnaire that was read is dropped; only the faults are returned.
    ReadQuestionnaireDocument(document, faults);
    return faults;
}

}  // namespace core::authoring

#include "core/authoring/QuestionnaireFile.h"

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/Encodings.h"
#include "core/TextHelpers.h"
#include "core/authoring/AuthoringTexts.h"
#include "core/authoring/Base64.h"
#include "core/authoring/QuestionInput.h"
#include "core/authoring/QuestionnaireStore.h"

using nlohmann::ordered_json;

namespace core::authoring {

namespace {

constexpr int MaxOptions = 26;

struct TFilePart {
    std::string title;
    std::string intro;
};

struct TFileQuestion {
    std::size_t part = 0;  // 1-based index into the parts, 0 for none
    TQuestionInput input;
};

struct TFileAttachment {
    std::string path;
    std::string name;
    std::string bytes;
    OwnerKind owner = OwnerKind::Question;
};

struct TFileQuestionnaire {
    std::string title;
    std::string content;
    std::string evaluation;
    double score = 0;
    std::string category;
    std::vector<TFilePart> parts;
    std::vector<TFileQuestion> questions;
    std::vector<TFileAttachment> attachments;
};

std::string Place(const std::string& list, std::size_t index, const std::string& key) {
    return list + "[" + std::to_string(index) + "]" + (key.empty() ? "" : "." + key);
}

// Reads the document into the file model, collecting every fault with its place.
class TDocumentReader {
public:
    explicit TDocumentReader(std::vector<std::string>& faults) : m_faults(faults) {}

    TFileQuestionnaire Read(const ordered_json& document) {
        TFileQuestionnaire file;
        if (!document.is_object()) {
            Fault("(document)", "must be a JSON object");
            return file;
        }
        Keys(document, "",
             {"format", "title", "content", "evaluation", "score", "category", "parts", "questions",
              "attachments"});
        const auto format = document.find("format");
        if (format == document.end() || !format->is_number_integer() || *format != QuestionnaireFileFormat) {
            Fault("format", "must be " + std::to_string(QuestionnaireFileFormat));
        }
        file.title = Text(document, "title", "title", true);
        file.content = Text(document, "content", "content", false);
        file.evaluation = Text(document, "evaluation", "evaluation", false);
        file.score = Number(document, "score", "score").value_or(0);
        file.category = Trim(Text(document, "category", "category", false));
        for (const auto& [index, part] : Items(document, "parts")) {
            const std::string place = Place("parts", index, "");
            if (!Object(part, place)) {
                continue;
            }
            Keys(part, place + ".", {"title", "intro"});
            file.parts.push_back(
                {Text(part, "title", place + ".title", true), Text(part, "intro", place + ".intro", false)});
        }
        for (const auto& [index, question] : Items(document, "questions")) {
            ReadQuestion(question, index, file);
        }
        for (const auto& [index, attachment] : Items(document, "attachments")) {
            ReadAttachment(attachment, index, file);
        }
        return file;
    }

private:
    void Fault(const std::string& place, const std::string& message) {
        m_faults.push_back(place + ": " + message);
    }

    bool Object(const ordered_json& value, const std::string& place) {
        if (!value.is_object()) {
            Fault(place, "must be an object");
            return false;
        }
        return true;
    }

    // A misspelt key would otherwise be dropped without a word.
    void Keys(const ordered_json& object, const std::string& prefix, const std::set<std::string>& known) {
        for (const auto& item : object.items()) {
            if (!known.contains(item.key())) {
                Fault(prefix + item.key(), "unknown key");
            }
        }
    }

    std::vector<std::pair<std::size_t, ordered_json>> Items(const ordered_json& object, const char* key) {
        std::vector<std::pair<std::size_t, ordered_json>> items;
        const auto found = object.find(key);
        if (found == object.end()) {
            return items;
        }
        if (!found->is_array()) {
            Fault(key, "must be a list");
            return items;
        }
        for (std::size_t i = 0; i < found->size(); ++i) {
            items.emplace_back(i, (*found)[i]);
        }
        return items;
    }

    std::string Text(const ordered_json& object, const char* key, const std::string& place, bool required) {
        const auto found = object.find(key);
        if (found == object.end() || found->is_null()) {
            if (required) {
                Fault(place, "missing");
            }
            return {};
        }
        if (!found->is_string()) {
            Fault(place, "must be a text");
            return {};
        }
        std::string text = found->get<std::string>();
        if (required && Trim(text).empty()) {
            Fault(place, "must not be empty");
        }
        return text;
    }

    std::optional<double> Number(const ordered_json& object, const char* key, const std::string& place) {
        const auto found = object.find(key);
        if (found == object.end()) {
            return std::nullopt;
        }
        if (!found->is_number() || !std::isfinite(found->get<double>())) {
            Fault(place, "must be a number");
            return std::nullopt;
        }
        return found->get<double>();
    }

    std::optional<std::int64_t> Integer(const ordered_json& object, const char* key, const std::string& place,
                                        std::int64_t low, std::int64_t high, std::int64_t missing) {
        const auto found = object.find(key);
        if (found == object.end()) {
            return missing;
        }
        if (!found->is_number_integer() || *found < low || *found > high) {
            Fault(place,
                  "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
            return std::nullopt;
        }
        return found->get<std::int64_t>();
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
        read.part = static_cast<std::size_t>(
            Integer(question, "part", at("part"), 0, static_cast<std::int64_t>(file.parts.size()), 0)
                .value_or(0));
        read.input.sno = std::to_string(
            Integer(question, "sno", at("sno"), 0, std::numeric_limits<std::int32_t>::max(), 1).value_or(1));
        const std::optional<std::int64_t> type = Integer(question, "type", at("type"), 1, 3, 0);
        if (type == 0) {
            Fault(at("type"), "missing");
        }
        read.input.questionTypeId = static_cast<int>(type.value_or(1));
        read.input.title = Text(question, "title", at("title"), true);
        read.input.intro = Text(question, "intro", at("intro"), false);
        const TSArray options = Options(question, at("options"));
        read.input.content = JoinList(options);
        read.input.answer =
            Answer(Text(question, "answer", at("answer"), false), options, type.value_or(0), at("answer"));
        read.input.score = FormatNumber(Number(question, "score", at("score")).value_or(0));
        read.input.subScore = SubScore(question, type.value_or(1), options.size(), at("subScore"));
        const auto freeText = question.find("freeText");
        if (freeText != question.end() && !freeText->is_boolean()) {
            Fault(at("freeText"), "must be true or false");
        }
        read.input.specialAnswer = freeText != question.end() && *freeText == true;
        read.input.required =
            static_cast<int>(Integer(question, "required", at("required"), 0, 3, 0).value_or(0));
        if (RequiresChoice(read.input.required) && options.empty()) {
            Fault(at("required"), "an option cannot be required of a question without options");
        }
        if (RequiresFreeText(read.input.required) && !read.input.specialAnswer) {
            Fault(at("required"), "the free text cannot be required when freeText is false");
        }
        file.questions.push_back(read);
    }

    TSArray Options(const ordered_json& question, const std::string& place) {
        TSArray options;
        const auto found = question.find("options");
        if (found == question.end()) {
            return options;
        }
        if (!found->is_array()) {
            Fault(place, "must be a list of texts");
            return options;
        }
        if (found->size() > MaxOptions) {
            Fault(place, "at most " + std::to_string(MaxOptions) + " options (A to Z)");
        }
        for (std::size_t i = 0; i < found->size(); ++i) {
            const ordered_json& option = (*found)[i];
            if (!option.is_string()) {
                Fault(place + "[" + std::to_string(i) + "]", "must be a text");
                continue;
            }
            std::string text = option.get<std::string>();
            if (text.find(ListSeparator) != std::string::npos) {
                Fault(place + "[" + std::to_string(i) + "]", "must not contain the character `");
            }
            options.push_back(BreaksToHtml(text));
        }
        return options;
    }

    // The answer in the stored form: one letter for types 1 and 3, letters joined by the list separator for
    // type 2.
    std::string Answer(const std::string& text, const TSArray& options, std::int64_t type,
                       const std::string& place) {
        const std::string answer = Trim(text);
        if (answer.empty()) {
            return {};
        }
        const TSArray letters = ReadChoiceLetters(answer);
        if (type != 2 && letters.size() > 1) {
            Fault(place, "a single choice question has one correct letter");
            return {};
        }
        std::set<int> chosen;
        for (const std::string& letter : letters) {
            const std::string trimmed = Trim(letter);
            const int index = trimmed.size() == 1 ? LetterIndex(trimmed) : -1;
            if (index < 0 || index >= static_cast<int>(options.size())) {
                Fault(place, "\"" + trimmed + "\" is not the letter of an option (A to " +
                                 (options.empty() ? std::string("none")
                                                  : OptionLetter(static_cast<int>(options.size()) - 1)) +
                                 ")");
                return {};
            }
            if (!chosen.insert(index).second) {
                Fault(place, "\"" + trimmed + "\" is given twice");
                return {};
            }
        }
        TSArray inOrder;
        for (int index : chosen) {
            inOrder.push_back(OptionLetter(index));
        }
        return JoinList(inOrder);
    }

    std::string SubScore(const ordered_json& question, std::int64_t type, std::size_t optionCount,
                         const std::string& place) {
        const auto found = question.find("subScore");
        if (found == question.end()) {
            return {};
        }
        if (type == 2) {
            if (!found->is_number()) {
                Fault(place, "must be a number for a multiple choice question");
                return {};
            }
            return FormatNumber(found->get<double>());
        }
        if (type == 3) {
            if (!found->is_array() || std::any_of(found->begin(), found->end(), [](const ordered_json& n) {
                    return !n.is_number() || !std::isfinite(n.get<double>());
                })) {
                Fault(place, "must be a list of numbers, one per option");
                return {};
            }
            if (found->size() > optionCount) {
                Fault(place, "has more numbers than the question has options");
                return {};
            }
            TFArray scores;
            for (const ordered_json& number : *found) {
                scores.push_back(number.get<double>());
            }
            return JoinScores(scores);
        }
        Fault(place, "only multiple choice (2) and special single choice (3) questions have one");
        return {};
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
        const std::string fileName = read.path.substr(read.path.rfind('/') + 1);
        if (read.path == "Attachment/Questionnaire/" + fileName) {
            read.owner = OwnerKind::Questionnaire;
        } else if (read.path != "Attachment/Question/" + fileName) {
            Fault(place + ".path", "must be Attachment/Questionnaire/<name> or Attachment/Question/<name>");
        }
        const std::string extension = LowerExtension(fileName);
        if (fileName.empty() || fileName.find('\\') != std::string::npos ||
            !(AcceptsFile(MediaKind::Image, fileName) || AcceptsFile(MediaKind::Flash, fileName) ||
              AcceptsFile(MediaKind::WMV, fileName) || AcceptsFile(MediaKind::RM, fileName))) {
            Fault(place + ".path", "must name a picture, .swf, .wmv, .rm or .rmvb file");
        }
        const std::optional<std::string> bytes =
            DecodeBase64(Text(attachment, "data", place + ".data", false));
        if (!bytes) {
            Fault(place + ".data", "must be base64");
        }
        read.bytes = bytes.value_or("");
        file.attachments.push_back(read);
    }

    std::vector<std::string>& m_faults;
};

std::int64_t FindOrCreateCategory(TSqliteConnection& connection, const std::string& name) {
    if (name.empty()) {
        // As the editor does when a questionnaire's category is gone: the first category of the tree.
        const std::int64_t first = connection.GetTableInt(
            "SELECT CategoryID FROM Category WHERE ParentID = 0 ORDER BY CategoryID LIMIT 1;");
        if (first != 0) {
            return first;
        }
    }
    const std::string shown = name.empty() ? "调查" : name;
    const std::int64_t found = connection.GetTableInt(
        "SELECT CategoryID FROM Category WHERE Name = ? ORDER BY CategoryID LIMIT 1;", {shown});
    if (found != 0) {
        return found;
    }
    connection.Execute("INSERT INTO Category (ParentID, Name) VALUES (0, ?);", {shown});
    return connection.LastInsertRowId();
}

}  // namespace

std::string TQuestionnaireFile::Export(std::int64_t questionnaireId) {
    TQuestionnaireStore store(m_connection);
    const std::optional<TQuestionnaireHeader> header = store.LoadHeader(questionnaireId);
    if (!header) {
        throw std::invalid_argument("no questionnaire has the id " + std::to_string(questionnaireId));
    }
    ordered_json document;
    document["format"] = QuestionnaireFileFormat;
    document["title"] = header->title;
    document["content"] = header->content;
    document["evaluation"] = header->evaluation;
    document["score"] = ReadNumber(header->score).value_or(0);
    document["category"] =
        m_connection.GetTableString("SELECT Name FROM Category WHERE CategoryID = ?;", {header->categoryId});
    std::vector<std::string> texts = {header->content, header->evaluation};

    document["parts"] = ordered_json::array();
    std::map<std::int64_t, std::size_t> partIndex;
    for (const TStoredPart& part : store.Parts(questionnaireId)) {
        document["parts"].push_back({{"title", part.title}, {"intro", part.intro}});
        partIndex[part.id] = document["parts"].size();
        texts.push_back(part.intro);
    }

    document["questions"] = ordered_json::array();
    auto rows = m_connection.GetTable(
        "SELECT QuestionID FROM Question WHERE QuestionnaireID = ? ORDER BY MNO, SNO, QuestionID;",
        {questionnaireId});
    for (; !rows->Eof(); rows->Next()) {
        const TQuestion q = *store.LoadQuestion(rows->FieldAsInteger(0));
        ordered_json question;
        question["part"] = partIndex.contains(q.MNO) ? partIndex[q.MNO] : 0;
        question["sno"] = q.SNO;
        question["type"] = q.QuestionTypeID;
        question["title"] = q.Title;
        question["intro"] = q.Intro;
        question["options"] = ReadOptions(q.Content);
        TSArray letters = ReadList(q.Answer);
        question["answer"] = JoinChoiceLetters(letters);
        question["score"] = q.Score;
        if (q.QuestionTypeID == 2 && ReadNumber(q.SubScore)) {
            question["subScore"] = *ReadNumber(q.SubScore);
        } else if (q.QuestionTypeID == 3 && !Trim(q.SubScore).empty()) {
            question["subScore"] = ReadScores(q.SubScore);
        }
        question["required"] = q.Required;
        question["freeText"] = q.SpecialAnswer == 1;
        document["questions"].push_back(question);
        texts.insert(texts.end(), {q.Title, q.Intro, q.Content});
    }

    // The files the texts refer to travel inside the document, base64-encoded under their old path.
    document["attachments"] = ordered_json::array();
    const std::string id = std::to_string(questionnaireId);
    auto files = m_connection.GetTable(
        "SELECT FilePath, OrignFilename FROM Attachment WHERE instr(FilePath, ?) > 0 OR instr(FilePath, ?) > "
        "0 "
        "ORDER BY AttachmentID;",
        {"Questionnaire_" + id + "_", "Question_" + id + "_"});
    for (; !files->Eof(); files->Next()) {
        const std::string path = files->FieldAsString(0);
        if (std::none_of(texts.begin(), texts.end(),
                         [&](const std::string& t) { return t.find(path) != std::string::npos; })) {
            continue;
        }
        document["attachments"].push_back({{"path", path},
                                           {"name", files->FieldAsString(1)},
                                           {"data", EncodeBase64(m_attachments.ReadBytes(path))}});
    }
    return document.dump(2) + "\n";
}

TImportResult TQuestionnaireFile::Import(std::string_view text, const std::string& now) {
    TImportResult result;
    ordered_json document;
    try {
        document = ordered_json::parse(text.begin(), text.end());
    } catch (const ordered_json::exception& error) {
        result.faults.push_back(std::string("(document): not valid UTF-8 JSON: ") + error.what());
        return result;
    }
    TFileQuestionnaire file = TDocumentReader(result.faults).Read(document);
    if (!result.faults.empty()) {
        return result;
    }

    std::vector<std::string> written;
    try {
        TTransaction transaction(m_connection);
        const std::int64_t categoryId = FindOrCreateCategory(m_connection, file.category);
        m_connection.Execute(
            "INSERT INTO Questionnaire (CategoryID, Title, Content, Evaluation, Score, CreateDate) VALUES "
            "(?, ?, ?, ?, ?, "
            "?);",
            {categoryId, Trim(file.title), std::string(), std::string(), file.score, now});
        const std::int64_t questionnaireId = m_connection.LastInsertRowId();

        // New names first, so every text is stored once with the paths it will keep.
        auto replacePaths = [&](std::string& value) {
            for (std::size_t i = 0; i < written.size(); ++i) {
                ReplaceAll(value, file.attachments[i].path, written[i]);
            }
        };
        for (const TFileAttachment& attachment : file.attachments) {
            const TAttachmentOwner owner{attachment.owner, std::to_string(questionnaireId), {}};
            written.push_back(m_attachments.InsertBytes(
                owner, LowerExtension(attachment.path),
                attachment.name.empty() ? attachment.path : attachment.name, attachment.bytes));
        }
        std::string content = Trim(file.content);
        std::string evaluation = Trim(file.evaluation);
        replacePaths(content);
        replacePaths(evaluation);
        m_connection.Execute(
            "UPDATE Questionnaire SET Content = ?, Evaluation = ? WHERE QuestionnaireID = ?;",
            {content, evaluation, questionnaireId});

        std::vector<std::int64_t> partIds;
        for (const TFilePart& part : file.parts) {
            TStoredPart stored = StoredPart(part.title, part.intro);
            replacePaths(stored.intro);
            m_connection.Execute("INSERT INTO QuestionPart (QuestionnaireID, Title, Intro) VALUES (?, ?, ?);",
                                 {questionnaireId, stored.title, stored.intro});
            partIds.push_back(m_connection.LastInsertRowId());
        }
        for (TFileQuestion& question : file.questions) {
            question.input.partId = question.part == 0 ? 0 : static_cast<int>(partIds[question.part - 1]);
            TQuestion stored = StoredQuestion(question.input);
            for (std::string* value : {&stored.Title, &stored.Intro, &stored.Content}) {
                replacePaths(*value);
            }
            m_connection.Execute(
                "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, "
                "MaxChoiceCount, Title, "
                "Intro, Content, Answer, MNO, SNO, Score, SubScore) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, "
                "?, ?);",
                {questionnaireId, std::int64_t{stored.QuestionTypeID}, std::int64_t{stored.SpecialAnswer},
                 std::int64_t{stored.Required}, stored.Title, stored.Intro, stored.Content, stored.Answer,
                 std::int64_t{stored.MNO}, std::int64_t{stored.SNO}, stored.Score, stored.SubScore});
        }
        transaction.Commit();
        result.questionnaireId = questionnaireId;
    } catch (...) {
        for (const std::string& path : written) {
            m_attachments.Remove(path);
        }
        throw;
    }
    return result;
}

}  // namespace core::authoring

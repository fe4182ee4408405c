/*
 * Converts a stored questionnaire to and from one JSON document. Export reads the header, parts
 * and questions through the store and replaces part ids with 1-based positions in the parts array.
 * It also embeds, base64-encoded, each attachment file whose path appears in an exported text.
 * Import parses and checks the document first and stores nothing when there is any fault.
 * Otherwise one transaction creates the category if needed, the questionnaire, new attachment
 * files, parts and questions, and every text has its old attachment paths rewritten to the new
 * ones. Files written before a failure are removed again and the error is rethrown.
 */
#include "core/authoring/QuestionnaireFile.h"

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/AsciiText.h"
#include "core/CategoryWalk.h"
#include "core/Encodings.h"
#include "core/NumberText.h"
#include "core/QuestionKinds.h"
#include "core/SqliteTransaction.h"
#include "core/authoring/AuthoringTexts.h"
#include "core/authoring/Base64.h"
#include "core/authoring/QuestionnaireStore.h"

using nlohmann::ordered_json;

namespace core::authoring {

namespace {

std::int64_t FindOrCreateCategory(TSqliteConnection& connection, const std::string& name) {
    // An empty name first tries the lowest-id top-level category. Only when there is none does it
    // fall back to the fixed name below.
    if (name.empty()) {
        // As the editor does when a questionnaire's category is gone: the first category of the tree.
        const std::int64_t first = connection.GetTableInt(
            "SELECT CategoryID FROM Category WHERE ParentID = 0 ORDER BY CategoryID LIMIT 1;");
        if (first != 0) {
            return first;
        }
    }
    const std::string shown = name.empty() ? "调查" : name;
    // The first category with that name, at any level, is reused; otherwise a new top-level one is
    // inserted.
    const std::int64_t found = connection.GetTableInt(
        "SELECT CategoryID FROM Category WHERE Name = ? ORDER BY CategoryID LIMIT 1;", {shown});
    if (found != 0) {
        return found;
    }
    return InsertCategory(connection, 0, shown);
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
    // The total score is written as a number; text that does not read as one becomes 0.
    document["score"] = ReadNumber(header->score).value_or(0);
    // The category travels by name because ids differ between installations; the import finds or
    // creates it by this name.
    document["category"] =
        m_connection.GetTableString("SELECT Name FROM Category WHERE CategoryID = ?;", {header->categoryId});
    // Collects every text that may hold attachment paths; only files named in one of them are
    // exported.
    std::vector<std::string> texts = {header->content, header->evaluation};

    document["parts"] = ordered_json::array();
    std::map<std::int64_t, std::size_t> partIndex;
    for (const TStoredPart& part : store.Parts(questionnaireId)) {
        document["parts"].push_back({{"title", part.title}, {"intro", part.intro}});
        // The size after the push is the part's 1-based position, e.g. 1 for the first part.
        // Questions refer to parts by this number, and 0 means no part.
        partIndex[part.id] = document["parts"].size();
        texts.push_back(part.intro);
    }

    document["questions"] = ordered_json::array();
    // Ordered by MNO, then SNO, then id, so repeated exports list questions in the same order.
    auto rows = m_connection.GetTable(
        "SELECT QuestionID FROM Question WHERE QuestionnaireID = ? ORDER BY MNO, SNO, QuestionID;",
        {questionnaireId});
    for (; !rows->Eof(); rows->Next()) {
        const TQuestion q = *store.LoadQuestion(rows->FieldAsInteger(0));
        ordered_json question;
        // A question whose MNO matches none of this questionnaire's parts gets part 0.
        question["part"] = partIndex.contains(q.MNO) ? partIndex[q.MNO] : 0;
        question["sno"] = q.SNO;
        const QuestionType type = QuestionTypeCode(q.QuestionTypeID);
        question["type"] = QuestionTypeId(type);
        question["title"] = q.Title;
        question["intro"] = q.Intro;
        // A trailing list separator holds no option (an empty one, which the import refuses).
        TSArray options = ReadOptions(q.Content);
        if (!options.empty() && Trim(options.back()).empty()) {
            options.pop_back();
        }
        question["options"] = options;
        // The stored answer list becomes one string of choice letters.
        TSArray letters = ReadList(q.Answer);
        question["answer"] = JoinChoiceLetters(letters);
        question["score"] = q.Score;
        // subScore is written only for types that score partially or per option, and only when the
        // stored text reads as a number or is non-blank.
        switch (KindOf(type).scoring) {
            case Scoring::None:
            case Scoring::Answer:
                break;
            case Scoring::AnswerWithPartial:
                if (ReadNumber(q.SubScore)) {
                    question["subScore"] = *ReadNumber(q.SubScore);
                }
                break;
            case Scoring::PerOption:
                if (!Trim(q.SubScore).empty()) {
                    question["subScore"] = ReadScores(q.SubScore);
                }
                break;
        }
        question["required"] = q.Required;
        // freeText is true only for SpecialAnswer 1; every other value exports as false.
        question["freeText"] = q.SpecialAnswer == 1;
        document["questions"].push_back(question);
        texts.insert(texts.end(), {q.Title, q.Intro, q.Content});
    }

    // The files the texts refer to travel inside the document, base64-encoded under their old path.
    document["attachments"] = ordered_json::array();
    const std::string id = std::to_string(questionnaireId);
    // Candidate files are found by the id-specific name fragments anywhere in the path. The texts
    // check below then drops any file that no text mentions.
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
    // The reader collects faults into result.faults. If there are any, they are returned with
    // questionnaireId still 0.
    TFileQuestionnaire file = ReadQuestionnaireDocument(text, result.faults);
    if (!result.faults.empty()) {
        return result;
    }

    std::vector<std::string> written;
    try {
        // The category, questionnaire, parts and questions become permanent only at Commit below.
        TTransaction transaction(m_connection, TransactionMode::Immediate);
        const std::int64_t categoryId = FindOrCreateCategory(m_connection, file.category);
        TQuestionnaireStore store(m_connection);
        // Content and evaluation start empty because the new attachment paths are not known until
        // the files are written; UpdateQuestionnaireTexts sets them below.
        const std::int64_t questionnaireId = store.InsertQuestionnaire(
            {categoryId, Trim(file.title), std::string(), std::string(), file.score, now});

        // New names first, so every text is stored once with the paths it will keep.
        auto replacePaths = [&](std::string& value) {
            // Pairs the i-th file attachment's old path with the i-th written path, so written
            // must be filled in file order before the first call.
            for (std::size_t i = 0; i < written.size(); ++i) {
                ReplaceAll(value, file.attachments[i].path, written[i]);
            }
        };
        for (const TFileAttachment& attachment : file.attachments) {
            // Each file is stored under the new questionnaire id; a file with no name falls back
            // to its old path as the name.
            const TAttachmentOwner owner{attachment.owner, std::to_string(questionnaireId), {}};
            written.push_back(m_attachments.InsertBytes(
                owner, LowerExtension(attachment.path),
                attachment.name.empty() ? attachment.path : attachment.name, attachment.bytes));
        }
        std::string content = Trim(file.content);
        std::string evaluation = Trim(file.evaluation);
        replacePaths(content);
        replacePaths(evaluation);
        store.UpdateQuestionnaireTexts(questionnaireId, content, evaluation);

        std::vector<std::int64_t> partIds;
        for (const TFilePart& part : file.parts) {
            // StoredPart trims the texts and converts line breaks, as the part editor does, and
            // the paths are replaced after that.
            TStoredPart stored = StoredPart(part.title, part.intro);
            replacePaths(stored.intro);
            partIds.push_back(store.InsertPart(questionnaireId, stored.title, stored.intro));
        }
        for (TFileQuestion& question : file.questions) {
            // File parts count from 1 in file order, so part 2 takes partIds[1], the id of the
            // second inserted part. Part 0 leaves the question without a part.
            question.input.partId = question.part == 0 ? 0 : static_cast<int>(partIds[question.part - 1]);
            TQuestion stored = StoredQuestion(question.input);
            for (std::string* value : {&stored.Title, &stored.Intro, &stored.Content}) {
                replacePaths(*value);
            }
            store.InsertQuestion(questionnaireId, stored);
        }
        transaction.Commit();
        result.questionnaireId = questionnaireId;
    } catch (...) {
        // Files are not covered by the transaction, so each one written is removed here before the
        // error is rethrown.
        for (const std::string& path : written) {
            m_attachments.Remove(path);
        }
        throw;
    }
    return result;
}

}  // namespace core::authoring

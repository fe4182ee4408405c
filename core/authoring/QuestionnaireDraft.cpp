/*
 * Holds a questionnaire being authored in memory (parts with temporary keys, questions that name
 * their part through MNO, and paths of pending attachment files) and writes it out in one
 * transaction. Save trims the header and inserts its row. It renames each pending file that some
 * text refers to so the file carries the new questionnaire id, and rewrites those texts. It then
 * inserts the parts, remaps each question's MNO to its new part id, and inserts the questions.
 * Files no text uses are removed only after the commit, while Discard removes every pending file.
 */
#include "core/authoring/QuestionnaireDraft.h"

#include <algorithm>
#include <stdexcept>

#include "core/AsciiText.h"
#include "core/SqliteTransaction.h"
#include "core/authoring/AuthoringTexts.h"
#include "core/authoring/QuestionInput.h"
#include "core/authoring/QuestionnaireStore.h"

namespace core::authoring {

namespace {

// Each pending file belongs to the header ("Questionnaire_0_") or to a question or part ("Question_0_").
std::string PendingPrefix(const std::string& filePath) {
    // When the path has no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is
    // taken as the name.
    const std::string name = filePath.substr(filePath.rfind('/') + 1);
    for (OwnerKind kind : {OwnerKind::Questionnaire, OwnerKind::Question}) {
        // Pending files carry the owner id "0" in their names until the questionnaire is saved.
        const std::string prefix = AttachmentPrefix({kind, "0", {}});
        // rfind from position 0 is a starts-with test.
        if (name.rfind(prefix, 0) == 0) {
            return prefix;
        }
    }
    // An empty prefix makes Save treat the file as unused and remove it.
    return {};
}

}  // namespace

const TQuestionPart& TQuestionnaireDraft::AddPart(const std::string& title, const std::string& intro) {
    // Keys start at 1 and go one past the last part's key; after parts 1, 2, 3 lose part 2, the
    // next part gets key 4.
    const int key = m_parts.empty() ? 1 : m_parts.back().PartKey + 1;
    m_parts.push_back({key, title, BreaksToHtml(intro)});
    return m_parts.back();
}

const TQuestionPart* TQuestionnaireDraft::FindPart(int partKey) const {
    const auto found = std::find_if(m_parts.begin(), m_parts.end(),
                                    [partKey](const TQuestionPart& part) { return part.PartKey == partKey; });
    return found == m_parts.end() ? nullptr : &*found;
}

bool TQuestionnaireDraft::EditPart(int partKey, const std::string& title, const std::string& intro) {
    // FindPart is const, so its pointer is cast back; it points into m_parts, which this non-const
    // method may change.
    auto* part = const_cast<TQuestionPart*>(FindPart(partKey));
    if (part == nullptr) {
        return false;
    }
    part->Title = title;
    part->Intro = BreaksToHtml(intro);
    return true;
}

int TQuestionnaireDraft::PartOrdinal(int partKey) const {
    const TQuestionPart* part = FindPart(partKey);
    // The ordinal comes from the pointer's offset in the vector: the part at index 2 gives 3, and
    // an unknown key gives 0.
    return part == nullptr ? 0 : static_cast<int>(part - m_parts.data()) + 1;
}

bool TQuestionnaireDraft::PartHasQuestions(int partKey) const {
    return std::any_of(m_questions.begin(), m_questions.end(),
                       [partKey](const TQuestion& question) { return question.MNO == partKey; });
}

void TQuestionnaireDraft::DeletePart(int partKey) {
    // Questions whose MNO equals this key keep it; they are neither moved nor removed here.
    std::erase_if(m_parts, [partKey](const TQuestionPart& part) { return part.PartKey == partKey; });
}

void TQuestionnaireDraft::AddQuestion(const TQuestion& question) {
    m_questions.push_back(question);
}

const TQuestion& TQuestionnaireDraft::QuestionAt(int position) const {
    if (position < 1 || position > static_cast<int>(m_questions.size())) {
        throw std::out_of_range("no question at position " + std::to_string(position));
    }
    // Positions are 1-based, so position 1 reads index 0.
    return m_questions[static_cast<std::size_t>(position - 1)];
}

void TQuestionnaireDraft::ReplaceQuestion(int position, const TQuestion& question) {
    const_cast<TQuestion&>(QuestionAt(position)) = question;
}

void TQuestionnaireDraft::DeleteQuestion(int position) {
    // Called only for its range check, so a bad position throws before erase is reached.
    QuestionAt(position);
    m_questions.erase(m_questions.begin() + (position - 1));
}

const TQuestion* TQuestionnaireDraft::LastQuestion() const {
    // Returns the question with the highest SNO, not the last in the vector; the first of equal
    // SNOs wins, and an empty draft gives null.
    const TQuestion* last = nullptr;
    for (const TQuestion& question : m_questions) {
        if (last == nullptr || question.SNO > last->SNO) {
            last = &question;
        }
    }
    return last;
}

void TQuestionnaireDraft::AddPendingAttachment(const std::string& filePath) {
    m_pendingAttachments.push_back(filePath);
}

std::int64_t TQuestionnaireDraft::Save(TSqliteConnection& connection, const TQuestionnaireHeader& header,
                                       const std::string& now, TAttachmentStore* attachments) {
    // Work is done on copies, so the draft's parts and questions keep their own texts and keys
    // even if the save fails.
    TQuestionnaireHeader stored = header;
    stored.title = Trim(header.title);
    stored.content = Trim(header.content);
    stored.evaluation = Trim(header.evaluation);
    std::vector<TQuestionPart> parts = m_parts;
    std::vector<TQuestion> questions;
    for (const TQuestion& question : m_questions) {
        questions.push_back(StoredQuestion(question));
    }

    TQuestionnaireStore store(connection);
    TTransaction transaction(connection);
    // A score text that does not read as a number is stored as 0.
    const std::int64_t questionnaireId =
        store.InsertQuestionnaire({stored.categoryId, stored.title, stored.content, stored.evaluation,
                                   ReadNumber(stored.score).value_or(0), now});

    // Files are renamed before the commit; a failure renames them back, the rows roll back.
    std::vector<std::pair<std::string, std::string>> moved;  // new path, old path
    std::vector<std::string> unused;
    try {
        for (const std::string& path : m_pendingAttachments) {
            // A file counts as used when its path appears anywhere in a text as a plain substring.
            auto refersTo = [&path](const std::string& text) { return text.find(path) != std::string::npos; };
            const bool used =
                refersTo(stored.content) || refersTo(stored.evaluation) ||
                std::any_of(parts.begin(), parts.end(),
                            [&](const TQuestionPart& p) { return refersTo(p.Title) || refersTo(p.Intro); }) ||
                std::any_of(questions.begin(), questions.end(), [&](const TQuestion& q) {
                    return refersTo(q.Title) || refersTo(q.Intro) || refersTo(q.Content);
                });
            const std::string oldPrefix = PendingPrefix(path);
            // Files that are unused, or that have no store or no known prefix, are kept for
            // removal after the commit.
            if (!used || attachments == nullptr || oldPrefix.empty()) {
                unused.push_back(path);
                continue;
            }
            // The last two characters "0_" are dropped and the id is added: "Question_0_" with id
            // 17 becomes "Question_17_".
            const std::string newPrefix =
                oldPrefix.substr(0, oldPrefix.size() - 2) + std::to_string(questionnaireId) + "_";
            const std::string newPath = attachments->Rehome(path, oldPrefix, newPrefix);
            moved.emplace_back(newPath, path);
            for (std::string* text : {&stored.content, &stored.evaluation}) {
                ReplaceAll(*text, path, newPath);
            }
            for (TQuestionPart& part : parts) {
                ReplaceAll(part.Title, path, newPath);
                ReplaceAll(part.Intro, path, newPath);
            }
            for (TQuestion& question : questions) {
                for (std::string* text : {&question.Title, &question.Intro, &question.Content}) {
                    ReplaceAll(*text, path, newPath);
                }
            }
        }
        // Only the header row was written before the renames, so only its texts need updating;
        // parts and questions are inserted later with the new paths already in place.
        if (!moved.empty()) {
            store.UpdateQuestionnaireTexts(questionnaireId, stored.content, stored.evaluation);
        }

        // Remap marks: a question already moved to a new part id must not move again when a later
        // part's temporary key happens to equal that id.
        std::vector<bool> remapped(questions.size(), false);
        for (const TQuestionPart& part : parts) {
            const std::int64_t partId = store.InsertPart(questionnaireId, Trim(part.Title), Trim(part.Intro));
            for (std::size_t i = 0; i < questions.size(); ++i) {
                // A question whose MNO matches no part keeps its old value.
                if (!remapped[i] && questions[i].MNO == part.PartKey) {
                    questions[i].MNO = static_cast<int>(partId);
                    remapped[i] = true;
                }
            }
        }
        // Questions go in after every part, so each remapped MNO already holds a stored part id.
        for (const TQuestion& question : questions) {
            store.InsertQuestion(questionnaireId, question);
        }
        transaction.Commit();
    } catch (...) {
        // Renames are undone newest first; moved is non-empty only when attachments was non-null.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            attachments->UndoRehome(it->first, it->second);
        }
        throw;
    }
    // The pending list is cleared only after a successful commit, so a failed save leaves it for
    // another Save or Discard.
    m_pendingAttachments.clear();
    for (const std::string& path : unused) {
        if (attachments != nullptr) {
            attachments->Remove(path);
        }
    }
    return questionnaireId;
}

void TQuestionnaireDraft::Discard(TAttachmentStore* attachments) {
    if (attachments != nullptr) {
        for (const std::string& path : m_pendingAttachments) {
            attachments->Remove(path);
        }
    }
    m_pendingAttachments.clear();
}

}  // namespace core::authoring

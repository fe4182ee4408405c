/*
 * Drives the question editor in two modes, chosen by whether the setup carries a draft. With no
 * draft it reads and writes Question rows through TQuestionnaireStore; with one it edits the
 * draft's in-memory list. Load picks the question to show (the last one for a create, the edited
 * one otherwise), fills the selectors and copies fields through Show. Save asks about existing
 * respondents, runs CheckQuestionInput and then stores. After a database create, the new
 * QuestionID replaces setup.questionId, which QuestionId then reports.
 */
#include "core/authoring/QuestionEditor.h"

#include "core/NumberText.h"

namespace core::authoring {

namespace {

// Linear search for the item whose id matches, returning fallback when none does, so a stale type
// or part id selects the first item instead of an invalid index.
int IndexOf(const std::vector<TNamedId>& items, std::int64_t id, int fallback) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return fallback;
}

}  // namespace

TQuestionEditor::TQuestionEditor(TSqliteConnection& connection, TLogFile& log, IAdminPrompt& prompt,
                                 TQuestionEditorSetup setup)
    : m_log(log), m_prompt(prompt), m_setup(setup), m_store(connection) {}

std::vector<TNamedId> TQuestionEditor::PartItems() {
    std::vector<TNamedId> parts;
    if (DatabaseMode()) {
        for (const TStoredPart& part : m_store.Parts(m_setup.questionnaireId)) {
            parts.push_back({part.id, part.title});
        }
    } else {
        for (const TQuestionPart& part : m_setup.draft->Parts()) {
            parts.push_back({part.PartKey, part.Title});
        }
    }
    // The fallback item keeps parts non-empty, which Load relies on when it indexes parts with
    // partIndex without a check.
    if (parts.empty()) {
        parts.push_back({0, "整卷"});
    }
    return parts;
}

// A new question takes number, score, feedback, type and part from the last one; an edited
// question shows every field.
void TQuestionEditor::Show(const TQuestion& question, TQuestionForm& form, bool wholeQuestion) {
    form.typeIndex = IndexOf(form.types, question.QuestionTypeID, 0);
    form.partIndex = IndexOf(form.parts, question.MNO, 0);
    form.input.score = FormatNumber(question.Score);
    form.input.specialAnswer = question.SpecialAnswer == 1;
    if (!wholeQuestion) {
        // Widened before adding one, so an SNO of INT_MAX gives "2147483648" instead of
        // overflowing, and the input check then refuses that number as out of range. Example: a
        // last SNO of 7 proposes "8".
        form.input.sno = std::to_string(static_cast<std::int64_t>(question.SNO) + 1);
        return;
    }
    form.input.sno = std::to_string(question.SNO);
    form.input.title = question.Title;
    form.input.intro = question.Intro;
    form.input.content = question.Content;
    form.input.answer = question.Answer;
    form.input.subScore = question.SubScore;
    form.input.required = question.Required;
}

TQuestionForm TQuestionEditor::Load() {
    TQuestionForm form;
    form.types = m_store.QuestionTypes();
    form.parts = PartItems();
    std::optional<TQuestion> shown;
    if (m_setup.mode == EditorMode::Create) {
        if (DatabaseMode()) {
            shown = m_store.LastQuestion(m_setup.questionnaireId);
        } else if (const TQuestion* last = m_setup.draft->LastQuestion()) {
            shown = *last;
        }
    } else if (DatabaseMode()) {
        shown = m_store.LoadQuestion(m_setup.questionId);
    } else {
        // In memory mode the setup's questionId is a place in the draft, not a row id.
        shown = m_setup.draft->QuestionAt(static_cast<int>(m_setup.questionId));
    }
    if (shown) {
        Show(*shown, form, m_setup.mode == EditorMode::Edit);
    }
    // With no question types the type id keeps its default, and hasTypes false makes the check
    // refuse any save with "请先设置题型".
    if (!form.types.empty()) {
        form.input.questionTypeId = static_cast<int>(form.types[static_cast<std::size_t>(form.typeIndex)].id);
    }
    form.input.partId = static_cast<int>(form.parts[static_cast<std::size_t>(form.partIndex)].id);
    form.input.hasTypes = !form.types.empty();
    form.caption = m_setup.mode == EditorMode::Create ? "问题创建" : "问题编辑 - " + form.input.title;
    return form;
}

TSaveResult TQuestionEditor::Save(const TQuestionInput& input) {
    // The warning is asked only in database mode, for a stored questionnaire (id not 0) that
    // already has respondents; declining returns before the input is checked.
    if (DatabaseMode() && m_setup.questionnaireId != 0 && m_store.HasRespondents(m_setup.questionnaireId)) {
        const char* warning =
            m_setup.mode == EditorMode::Create
                ? "已存在与该问卷相关的用户数据，新增题目会造成与旧用户数据无法一致，是否继续？"
                : "已存在与该问卷相关的用户数据，编辑题目可能会造成与旧用户数据无法一致，是否继续？";
        if (!m_prompt.Ask(MessageKind::Confirmation, warning)) {
            return {SaveOutcome::Declined, std::nullopt};
        }
    }
    if (const std::optional<TInputFault> fault = CheckQuestionInput(input)) {
        m_prompt.Tell(MessageKind::Warning, fault->message);
        return {SaveOutcome::Invalid, fault->field};
    }
    // Memory mode: the record goes into the draft untrimmed and always counts as saved.
    if (!DatabaseMode()) {
        if (m_setup.mode == EditorMode::Create) {
            m_setup.draft->AddQuestion(MemoryQuestion(input));
        } else {
            m_setup.draft->ReplaceQuestion(static_cast<int>(m_setup.questionId), MemoryQuestion(input));
        }
        m_saved = true;
        return {SaveOutcome::Saved, std::nullopt};
    }
    m_saved = SaveToDatabase(input);
    return {m_saved ? SaveOutcome::Saved : SaveOutcome::Failed, std::nullopt};
}

bool TQuestionEditor::SaveToDatabase(const TQuestionInput& input) {
    const bool create = m_setup.mode == EditorMode::Create;
    try {
        if (create) {
            // The new id is kept in the setup so QuestionId() reports it once the window has
            // closed.
            m_setup.questionId = m_store.InsertQuestion(m_setup.questionnaireId, StoredQuestion(input));
            return true;
        }
        // UpdateQuestion returning false is read as a missing row; it is logged and falls through
        // to the same failure message as an exception.
        if (m_store.UpdateQuestion(m_setup.questionId, StoredQuestion(input))) {
            return true;
        }
        m_log.Log("Question " + std::to_string(m_setup.questionId) + " does not exist");
    } catch (const std::exception& error) {
        m_log.Log(error.what());
    }
    m_prompt.Tell(MessageKind::Warning, create ? "问题创建失败" : "问题编辑失败");
    return false;
}

}  // namespace core::authoring

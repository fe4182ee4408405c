/*
 * Runs the questionnaire create and edit windows without any window code. Load fills the form and
 * the part and question rows, either from the in-memory draft (questionnaire id 0) or from the
 * store. QuestionSetup and PartSetup tell the sub-editors what to open. After a sub-editor saves,
 * the Added and Edited methods bring the rows back in line, either by rebuilding them from the
 * draft or by reloading single records. The delete methods ask through the prompt, log exceptions
 * and return false on any refusal or failure. A successful SaveHeader turns a draft into a stored
 * questionnaire, after which Creating is false and later calls take the stored path.
 */
#include "core/authoring/QuestionnaireEditor.h"

#include "core/DateText.h"

namespace core::authoring {

TQuestionnaireEditor::TQuestionnaireEditor(TSqliteConnection& connection, TLogFile& log, IAdminPrompt& prompt,
                                           TAttachmentStore* attachments, std::int64_t questionnaireId)
    : m_connection(connection),
      m_log(log),
      m_prompt(prompt),
      m_attachments(attachments),
      m_questionnaireId(questionnaireId),
      m_store(connection) {}

TQuestionnaireForm TQuestionnaireEditor::Load() {
    TQuestionnaireForm form;
    form.categories = ReadCategoryTree(m_connection);
    // The type names are cached before any row is built, because TypeName reads only this list and
    // gives an empty name for an unknown id.
    m_types = m_store.QuestionTypes();
    if (Creating()) {
        form.caption = "问卷创建";
        // The create window has no stored header to read, so its rows come from the draft, which
        // is empty on a fresh editor.
        RebuildDraftRows();
        return form;
    }
    // A missing questionnaire keeps the default header and categoryIndex 0. A header whose
    // category is not in the tree also keeps index 0, so the first category is shown.
    if (const auto header = m_store.LoadHeader(m_questionnaireId)) {
        form.header = *header;
        for (std::size_t i = 0; i < form.categories.size(); ++i) {
            if (form.categories[i].categoryId == header->categoryId) {
                form.categoryIndex = static_cast<int>(i);
                break;
            }
        }
    }
    // Parts are numbered 1..n in the store's QuestionPartID order. These ordinals must exist
    // before the question rows are built, because PartColumn looks them up.
    m_partRows.clear();
    for (const TStoredPart& part : m_store.Parts(m_questionnaireId)) {
        m_partRows.push_back({part.id, static_cast<int>(m_partRows.size()) + 1, part.title});
    }
    m_questionRows.clear();
    for (const TQuestionRow& row : m_store.QuestionRows(m_questionnaireId)) {
        // Rows arrive in SNO order. An MNO with no matching part row is shown as the raw MNO.
        m_questionRows.push_back({row.questionId, PartColumn(row.mno), row.sno, row.typeName, row.title});
    }
    form.caption = "问卷编辑 - " + form.header.title;
    return form;
}

std::string TQuestionnaireEditor::TypeName(int typeId) const {
    for (const TNamedId& type : m_types) {
        if (type.id == typeId) {
            return type.name;
        }
    }
    return {};
}

// The "大题" column: the ordinal of the part row with the key, else the key itself (0: no part).
std::int64_t TQuestionnaireEditor::PartColumn(std::int64_t mno) const {
    for (const TPartListRow& row : m_partRows) {
        if (row.key == mno) {
            return row.ordinal;
        }
    }
    // Example: parts with keys 5 and 9 have ordinals 1 and 2, so MNO 9 shows 2. An unmatched MNO 7
    // shows 7 in the edit window and 0 in the create window.
    return Creating() ? 0 : mno;
}

// In the create window the rows mirror the draft: keys 1..n for questions, ordinals 1..n for parts.
void TQuestionnaireEditor::RebuildDraftRows() {
    m_partRows.clear();
    for (const TQuestionPart& part : m_draft.Parts()) {
        m_partRows.push_back({part.PartKey, static_cast<int>(m_partRows.size()) + 1, part.Title});
    }
    m_questionRows.clear();
    for (const TQuestion& question : m_draft.Questions()) {
        // Draft questions have no ids, so each row's key is its 1-based place, which
        // DeleteQuestion later hands to the draft as the position.
        m_questionRows.push_back({static_cast<std::int64_t>(m_questionRows.size()) + 1,
                                  PartColumn(question.MNO), question.SNO, TypeName(question.QuestionTypeID),
                                  question.Title});
    }
}

SaveOutcome TQuestionnaireEditor::SaveHeader(const TQuestionnaireHeader& header, bool hasCategories,
                                             std::optional<HeaderField>* focus) {
    // This is set before the check, so even an invalid or failed save lets CanClose close without
    // asking.
    m_closeAllowed = true;
    if (const auto fault = CheckQuestionnaireHeader(header, hasCategories)) {
        m_prompt.Tell(MessageKind::Warning, fault->message);
        if (focus != nullptr) {
            *focus = fault->field;
        }
        return SaveOutcome::Invalid;
    }
    const bool creating = Creating();
    try {
        if (creating) {
            // The new id, together with m_saved, makes Creating false, so from here on this editor
            // works on the stored questionnaire.
            m_questionnaireId = m_draft.Save(m_connection, header, NowText(), m_attachments);
            m_saved = true;
        } else {
            // False means the UPDATE changed no row, for instance when the questionnaire no longer
            // exists.
            m_saved = m_store.UpdateHeader(m_questionnaireId, header, NowText());
        }
    } catch (const std::exception& error) {
        // An exception is only logged. m_saved keeps its earlier value, and the check below
        // reports the failure.
        m_log.Log(error.what());
    }
    if (!m_saved) {
        if (creating) {
            // The window closes and the draft with it.
            m_draft.Discard(m_attachments);
        }
        m_prompt.Tell(MessageKind::Warning, creating ? "问卷创建失败" : "问卷编辑失败");
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

TQuestionEditorSetup TQuestionnaireEditor::QuestionSetup(EditorMode mode, int row) {
    TQuestionEditorSetup setup;
    setup.mode = mode;
    // While creating, sub-editors get id 0 and the draft; otherwise they get the stored id and no
    // draft. row matters only in Edit mode, where at() throws std::out_of_range for a bad index.
    setup.questionnaireId = Creating() ? 0 : m_questionnaireId;
    setup.draft = Creating() ? &m_draft : nullptr;
    if (mode == EditorMode::Edit) {
        setup.questionId = m_questionRows.at(static_cast<std::size_t>(row)).key;
    }
    return setup;
}

TPartEditorSetup TQuestionnaireEditor::PartSetup(EditorMode mode, int row) {
    TPartEditorSetup setup;
    setup.mode = mode;
    setup.questionnaireId = Creating() ? 0 : m_questionnaireId;
    setup.draft = Creating() ? &m_draft : nullptr;
    if (mode == EditorMode::Edit) {
        setup.partId = m_partRows.at(static_cast<std::size_t>(row)).key;
    }
    return setup;
}

TQuestionListRow TQuestionnaireEditor::StoredQuestionRow(std::int64_t questionId) {
    const std::optional<TQuestion> question = m_store.LoadQuestion(questionId);
    if (!question) {
        // A question that can no longer be loaded still yields a row with its id and empty
        // columns.
        return {questionId, 0, 0, {}, {}};
    }
    return {questionId, PartColumn(question->MNO), question->SNO, TypeName(question->QuestionTypeID),
            question->Title};
}

void TQuestionnaireEditor::QuestionAdded(std::int64_t questionId) {
    if (Creating()) {
        RebuildDraftRows();
        return;
    }
    const TQuestionListRow row = StoredQuestionRow(questionId);
    // The row is inserted before the first row with a greater SNO, so it lands after rows with an
    // equal number. Example: SNOs 1, 3, 5 plus a new 3 give 1, 3, 3, 5.
    auto place = std::find_if(m_questionRows.begin(), m_questionRows.end(),
                              [&row](const TQuestionListRow& other) { return other.sno > row.sno; });
    m_questionRows.insert(place, row);
}

void TQuestionnaireEditor::QuestionEdited(int row) {
    if (Creating()) {
        RebuildDraftRows();
        return;
    }
    // The row stays where it is, also when its number changed.
    TQuestionListRow& shown = m_questionRows.at(static_cast<std::size_t>(row));
    // The key is read from the old row before the whole row is replaced by the reloaded one.
    shown = StoredQuestionRow(shown.key);
}

void TQuestionnaireEditor::PartAdded(std::int64_t partId) {
    if (Creating()) {
        RebuildDraftRows();
        return;
    }
    const std::optional<TStoredPart> part = m_store.LoadPart(partId);
    // A new stored part takes the next ordinal at the end of the list. A part that cannot be
    // loaded is shown with an empty title.
    m_partRows.push_back(
        {partId, static_cast<int>(m_partRows.size()) + 1, part ? part->title : std::string()});
}

void TQuestionnaireEditor::PartEdited(int row) {
    if (Creating()) {
        RebuildDraftRows();
        return;
    }
    TPartListRow& shown = m_partRows.at(static_cast<std::size_t>(row));
    // Only the title is refreshed; the key and ordinal stay.
    if (const auto part = m_store.LoadPart(shown.key)) {
        shown.title = part->title;
    }
}

bool TQuestionnaireEditor::DeleteQuestion(int row) {
    const TQuestionListRow& shown = m_questionRows.at(static_cast<std::size_t>(row));
    if (Creating()) {
        if (!m_prompt.Ask(MessageKind::Confirmation, "是否删除该问题？")) {
            return false;
        }
        // In the create window the row key is the question's 1-based place in the draft, so it
        // serves as the draft position.
        m_draft.DeleteQuestion(static_cast<int>(shown.key));
        RebuildDraftRows();
        return true;
    }
    try {
        // When respondents exist the admin is asked twice, first about breaking old answers and
        // then the usual delete question. Declining either one keeps the row.
        if (m_store.HasRespondents(m_questionnaireId) &&
            !m_prompt.Ask(MessageKind::Confirmation,
                          "已存在与该问卷相关的用户数据，删除题目会造成与旧用户数据无法一致，是否继续？")) {
            return false;
        }
        if (!m_prompt.Ask(MessageKind::Confirmation, "是否删除该问题？") ||
            !m_store.DeleteQuestion(shown.key)) {
            return false;
        }
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        return false;
    }
    // The row is erased only after the store reported a deleted row; later rows shift up by one.
    m_questionRows.erase(m_questionRows.begin() + row);
    return true;
}

bool TQuestionnaireEditor::DeletePart(int row) {
    // Taken by value; its ordinal is read in the loop below, and the row itself is erased
    // afterwards.
    const TPartListRow shown = m_partRows.at(static_cast<std::size_t>(row));
    try {
        // A part still used by a question cannot be deleted; the user is told to detach its
        // questions first.
        const bool used = Creating() ? m_draft.PartHasQuestions(static_cast<int>(shown.key))
                                     : m_store.PartHasQuestions(shown.key);
        if (used) {
            m_prompt.Tell(MessageKind::Warning, "请先取消该大题下的小题关联");
            return false;
        }
        if (!m_prompt.Ask(MessageKind::Confirmation, "是否删除该大题？")) {
            return false;
        }
        if (Creating()) {
            // The draft rebuild renumbers both lists, so the manual renumbering below serves only
            // the stored path.
            m_draft.DeletePart(static_cast<int>(shown.key));
            RebuildDraftRows();
            return true;
        }
        if (!m_store.DeletePart(shown.key)) {
            return false;
        }
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        return false;
    }
    // The question rows' part column holds ordinals, so columns after the removed part move down
    // by one. Example: deleting ordinal 2 of 3 turns 3 into 2.
    for (TQuestionListRow& question : m_questionRows) {
        if (question.part > shown.ordinal) {
            --question.part;
        }
    }
    m_partRows.erase(m_partRows.begin() + row);
    // The remaining parts are renumbered 1..n to match the shifted columns.
    for (std::size_t i = 0; i < m_partRows.size(); ++i) {
        m_partRows[i].ordinal = static_cast<int>(i) + 1;
    }
    return true;
}

bool TQuestionnaireEditor::CanClose() {
    // The question is asked only when neither AllowClose nor a save attempt has run. Declining it
    // keeps the window open and the draft's files in place.
    if (!m_closeAllowed && !m_prompt.Ask(MessageKind::Confirmation, "不保存问卷，直接关闭？")) {
        return false;
    }
    if (Creating()) {
        // When a create window closes, its pending attachment files are removed. After a
        // successful save Creating is false, so nothing is discarded.
        m_draft.Discard(m_attachments);
    }
    return true;
}

}  // namespace core::authoring

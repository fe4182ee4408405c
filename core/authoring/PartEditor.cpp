/*
 * Loads and saves one part for the part editor, working on the draft in memory when the setup
 * holds one and otherwise on the database through the questionnaire store. Save checks the title
 * and the stored lengths first, then adds or edits the part and writes a new id back into the
 * setup, so PartId and Saved report the result afterwards. Warnings go to the prompt and store
 * exceptions to the log.
 */
#include "core/authoring/PartEditor.h"

#include "core/AsciiText.h"
#include "core/authoring/QuestionnaireStore.h"
#include "core/authoring/TextLimits.h"

namespace core::authoring {

std::optional<std::string> CheckPartLengths(const std::string& title, const std::string& intro) {
    // The lengths are checked on the texts as StoredPart converts them, not as they were typed.
    const TStoredPart stored = StoredPart(title, intro);
    if (LongerThan(stored.title, MaxTitleChars)) {
        return "标题不能超过 " + std::to_string(MaxTitleChars) + " 个字符";
    }
    if (LongerThan(stored.intro, MaxHtmlChars)) {
        return "说明不能超过 " + std::to_string(MaxHtmlChars) + " 个字符";
    }
    return std::nullopt;
}

TPartForm TPartEditor::Load() {
    TPartForm form;
    if (m_setup.mode == EditorMode::Create) {
        form.caption = "大题创建";
        return form;
    }
    // When the part is not found, title and intro stay empty and the caption still gets set.
    if (m_setup.draft != nullptr) {
        if (const TQuestionPart* part = m_setup.draft->FindPart(static_cast<int>(m_setup.partId))) {
            form.title = part->Title;
            form.intro = part->Intro;
        }
    } else if (const auto part = TQuestionnaireStore(m_connection).LoadPart(m_setup.partId)) {
        form.title = part->title;
        form.intro = part->intro;
    }
    form.caption = "大题编辑 - " + form.title;
    return form;
}

SaveOutcome TPartEditor::Save(const std::string& title, const std::string& intro) {
    if (Trim(title).empty()) {
        m_prompt.Tell(MessageKind::Warning, "请输入标题");
        return SaveOutcome::Invalid;
    }
    if (const std::optional<std::string> fault = CheckPartLengths(title, intro)) {
        m_prompt.Tell(MessageKind::Warning, *fault);
        return SaveOutcome::Invalid;
    }
    const bool create = m_setup.mode == EditorMode::Create;
    // The draft path has no failure branch: it takes the texts as given, marks the part saved and
    // returns Saved.
    if (m_setup.draft != nullptr) {
        if (create) {
            m_setup.partId = m_setup.draft->AddPart(title, intro).PartKey;
        } else {
            m_setup.draft->EditPart(static_cast<int>(m_setup.partId), title, intro);
        }
        m_saved = true;
        return SaveOutcome::Saved;
    }
    const TStoredPart stored = StoredPart(title, intro);
    TQuestionnaireStore store(m_connection);
    try {
        if (create) {
            m_setup.partId = store.InsertPart(m_setup.questionnaireId, stored.title, stored.intro);
            m_saved = true;
        } else {
            // An update reports its own success, so a false return counts as a failed save.
            m_saved = store.UpdatePart(m_setup.partId, stored.title, stored.intro);
        }
    } catch (const std::exception& error) {
        m_log.Log(error.what());
    }
    if (!m_saved) {
        m_prompt.Tell(MessageKind::Warning, create ? "大题创建失败" : "大题编辑失败");
    }
    return m_saved ? SaveOutcome::Saved : SaveOutcome::Failed;
}

}  // namespace core::authoring

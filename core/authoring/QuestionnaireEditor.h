#pragma once
// What the questionnaire windows do, without the windows: the create window's draft and the edit
// window's database rows, the header check and save, the part and question lists with their add,
// edit and delete rules, and the close question. Messages go through the prompt.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AdminPrompt.h"
#include "core/LogFile.h"
#include "core/SqliteConnection.h"
#include "core/authoring/AttachmentStore.h"
#include "core/authoring/CategoryTree.h"
#include "core/authoring/PartEditor.h"
#include "core/authoring/QuestionEditor.h"
#include "core/authoring/QuestionnaireDraft.h"
#include "core/authoring/QuestionnaireHeader.h"
#include "core/authoring/QuestionnaireStore.h"

namespace core::authoring {

struct TPartListRow {
    std::int64_t key = 0;  // PartKey (create) or QuestionPartID (edit)
    int ordinal = 0;
    std::string title;
};

struct TQuestionListRow {
    std::int64_t key = 0;   // place in the draft 1..n (create) or QuestionID (edit)
    std::int64_t part = 0;  // the "大题" column: ordinal of the question's part, or MNO itself
    int sno = 0;
    std::string typeName;
    std::string title;
};

struct TQuestionnaireForm {
    std::string caption;
    std::vector<TCategoryItem> categories;
    int categoryIndex = 0;
    TQuestionnaireHeader header;  // content and evaluation as stored
};

class TQuestionnaireEditor {
public:
    // questionnaireId 0: the create window (a draft); otherwise the edit window of that questionnaire.
    TQuestionnaireEditor(TSqliteConnection& connection, TLogFile& log, IAdminPrompt& prompt,
                         TAttachmentStore* attachments, std::int64_t questionnaireId);

    bool Creating() const { return m_questionnaireId == 0 && !m_saved; }
    std::int64_t QuestionnaireId() const { return m_questionnaireId; }
    TQuestionnaireDraft& Draft() { return m_draft; }

    TQuestionnaireForm Load();
    const std::vector<TPartListRow>& PartRows() const { return m_partRows; }
    const std::vector<TQuestionListRow>& QuestionRows() const { return m_questionRows; }

    // The header check (a warning, the field to focus) and the save. Invalid keeps the window
    // open; Saved and Failed ("问卷创建失败", "问卷编辑失败") close it.
    SaveOutcome SaveHeader(const TQuestionnaireHeader& header, bool hasCategories,
                           std::optional<HeaderField>* focus = nullptr);
    bool Saved() const { return m_saved; }

    // How to open the sub-editors for a row (index into the rows) or for a new item.
    TQuestionEditorSetup QuestionSetup(EditorMode mode, int row = -1);
    TPartEditorSetup PartSetup(EditorMode mode, int row = -1);

    // After a sub-editor saved: the rows follow what it stored.
    void QuestionAdded(std::int64_t questionId);
    void QuestionEdited(int row);
    void PartAdded(std::int64_t partId);
    void PartEdited(int row);

    // The delete rules with their questions; true when the row went.
    bool DeleteQuestion(int row);
    bool DeletePart(int row);

    // "关闭" allows closing without a question; a save attempt too.
    void AllowClose() { m_closeAllowed = true; }
    // Asks "不保存问卷，直接关闭？" unless closing is allowed. Discards the draft's files on a close.
    bool CanClose();

private:
    std::string TypeName(int typeId) const;
    void RebuildDraftRows();
    TQuestionListRow StoredQuestionRow(std::int64_t questionId);
    std::int64_t PartColumn(std::int64_t mno) const;

    TSqliteConnection& m_connection;
    TLogFile& m_log;
    IAdminPrompt& m_prompt;
    TAttachmentStore* m_attachments;
    std::int64_t m_questionnaireId;
    TQuestionnaireStore m_store;
    TQuestionnaireDraft m_draft;
    std::vector<TNamedId> m_types;
    std::vector<TPartListRow> m_partRows;
    std::vector<TQuestionListRow> m_questionRows;
    bool m_closeAllowed = false;
    bool m_saved = false;
};

}  // namespace core::authoring

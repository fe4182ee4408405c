#pragma once
// What the question editor window does, without the window: it fills the controls for a new or a
// stored question, in database mode (the questionnaire edit window) or in memory mode (the create
// window's lists), and it checks and saves what was typed. Messages go through the prompt.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/AdminPrompt.h"
#include "core/LogFile.h"
#include "core/SqliteConnection.h"
#include "core/authoring/QuestionInput.h"
#include "core/authoring/QuestionnaireDraft.h"
#include "core/authoring/QuestionnaireStore.h"

namespace core::authoring {

enum class EditorMode { Create, Edit };

struct TQuestionEditorSetup {
    EditorMode mode = EditorMode::Create;
    std::int64_t questionnaireId = 0;      // database mode
    std::int64_t questionId = 0;           // edit: the QuestionID, or the 1-based place in the draft
    TQuestionnaireDraft* draft = nullptr;  // memory mode when set
};

// The controls' contents when the window is shown.
struct TQuestionForm {
    std::string caption;
    std::vector<TNamedId> types;
    std::vector<TNamedId> parts;  // "整卷" (0) when the questionnaire has none
    int typeIndex = 0;
    int partIndex = 0;
    TQuestionInput input;  // intro and content as stored ("<br>"); the HTML editor shows line breaks
};

enum class SaveOutcome { Saved, Invalid, Declined, Failed };

struct TSaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    std::optional<QuestionField> focus;  // the control to focus after an input fault
};

class TQuestionEditor {
public:
    TQuestionEditor(TSqliteConnection& connection, TLogFile& log, IAdminPrompt& prompt,
                    TQuestionEditorSetup setup);

    TQuestionForm Load();
    // The respondent warning (database mode), the input check, then the insert or update. The
    // window closes unless the outcome is Invalid or Declined.
    TSaveResult Save(const TQuestionInput& input);

    bool Saved() const { return m_saved; }
    // Database mode after a create: the new QuestionID.
    std::int64_t QuestionId() const { return m_setup.questionId; }

private:
    bool DatabaseMode() const { return m_setup.draft == nullptr; }
    std::vector<TNamedId> PartItems();
    void Show(const TQuestion& question, TQuestionForm& form, bool wholeQuestion);
    bool SaveToDatabase(const TQuestionInput& input);

    TLogFile& m_log;
    IAdminPrompt& m_prompt;
    TQuestionEditorSetup m_setup;
    TQuestionnaireStore m_store;
    bool m_saved = false;
};

}  // namespace core::authoring

#pragma once
// What the part editor window does, without the window: load and save one part ("大题") in the
// database or in the create window's draft. Messages go through the prompt.

#include <cstdint>
#include <optional>
#include <string>

#include "core/AdminPrompt.h"
#include "core/LogFile.h"
#include "core/SqliteConnection.h"
#include "core/authoring/QuestionEditor.h"
#include "core/authoring/QuestionnaireDraft.h"

namespace core::authoring {

struct TPartEditorSetup {
    EditorMode mode = EditorMode::Create;
    std::int64_t questionnaireId = 0;      // database mode
    std::int64_t partId = 0;               // edit: the QuestionPartID, or the PartKey in the draft
    TQuestionnaireDraft* draft = nullptr;  // memory mode when set
};

struct TPartForm {
    std::string caption;
    std::string title;
    std::string intro;  // as stored ("<br>")
};

// The lengths of a part's texts as they would be stored: the message for the window, or nothing.
std::optional<std::string> CheckPartLengths(const std::string& title, const std::string& intro);

class TPartEditor {
public:
    TPartEditor(TSqliteConnection& connection, TLogFile& log, IAdminPrompt& prompt, TPartEditorSetup setup)
        : m_connection(connection), m_log(log), m_prompt(prompt), m_setup(setup) {}

    TPartForm Load();
    // Invalid ("请输入标题" or a text too long; the window stays open), Saved or Failed (the window
    // closes).
    SaveOutcome Save(const std::string& title, const std::string& intro);

    bool Saved() const { return m_saved; }
    // The new QuestionPartID or PartKey after a create.
    std::int64_t PartId() const { return m_setup.partId; }

private:
    TSqliteConnection& m_connection;
    TLogFile& m_log;
    IAdminPrompt& m_prompt;
    TPartEditorSetup m_setup;
    bool m_saved = false;
};

}  // namespace core::authoring

#pragma once
// Reading a questionnaire file: its bytes from the disk, the JSON document checked as the question
// editor would check it, and the file model it holds. Export and import (QuestionnaireFile.h)
// build on this; the checks store nothing.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/authoring/AttachmentStore.h"
#include "core/authoring/QuestionInput.h"

namespace core::authoring {

inline constexpr int QuestionnaireFileFormat = 1;

// Limits of what a file may hold, so a hostile file is refused before it can take the memory: the
// whole file, the values in it (numbers, texts, lists, objects) and the nesting (the format itself
// goes four levels deep: the document, a list, an item, its options or scores).
inline constexpr std::size_t MaxQuestionnaireFileBytes = 64u * 1024 * 1024;
inline constexpr std::size_t MaxQuestionnaireFileValues = 1000000;
inline constexpr std::size_t MaxQuestionnaireFileDepth = 4;
// A file with more faults lists these and says how many more there are.
inline constexpr std::size_t MaxListedFileFaults = 200;

// One fault of a file, with its place ("questions[3].answer", indexes from 0).
struct TFileFault {
    std::string place;
    std::string english;  // the command line's words
    std::string chinese;  // the window's words

    // The readers of GIFT and Aiken speak Chinese on both doors: their lines take the Chinese colon.
    std::string Text() const { return english == chinese ? ChineseText() : place + ": " + english; }
    std::string ChineseText() const { return place + "：" + chinese; }
};

// A file that cannot be read at all (missing, not a file, too large).
class QuestionnaireFileError : public std::runtime_error {
public:
    QuestionnaireFileError(const std::string& english, std::string chinese)
        : std::runtime_error(english), m_chinese(std::move(chinese)) {}
    const std::string& Chinese() const { return m_chinese; }

private:
    std::string m_chinese;
};

// The bytes of a questionnaire file, refused past MaxQuestionnaireFileBytes without reading them.
std::string ReadQuestionnaireFileText(const std::string& path);

// Every fault of a document, without storing anything (what Import checks first).
std::vector<TFileFault> CheckQuestionnaireDocument(std::string_view document);

// What a document holds, read into values; places in faults index its lists from 0.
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

// The file model of a document, with every fault found in it (then the model is incomplete).
TFileQuestionnaire ReadQuestionnaireDocument(std::string_view text, std::vector<TFileFault>& faults);

}  // namespace core::authoring

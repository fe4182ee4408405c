#pragma once
// What the administrator typed into the question editor, its input check and the records built
// from it: the in-memory record of the create window and the values a database row gets.

#include <optional>
#include <string>

#include "core/QuestionKinds.h"
#include "core/authoring/QuestionRecords.h"

namespace core::authoring {

struct TQuestionInput {
    bool hasTypes = true;                                             // the type selector has items
    int questionTypeId = QuestionTypeId(QuestionType::SingleChoice);  // a QuestionType row
    int partId = 0;                                                   // part id or PartKey; 0 for "整卷"
    std::string sno = "1";
    std::string title;
    std::string intro;    // as the HTML editor holds it (CR LF line breaks)
    std::string content;  // options, separated by the list separator
    std::string answer;
    std::string score = "0";
    std::string subScore;
    bool specialAnswer = false;
    int required = 0;
};

enum class QuestionField { QuestionType, Title, SNO, Score, SubScore, Answer, Intro, Content };

struct TInputFault {
    std::string message;
    QuestionField field;
};

// The first fault in the editor's order, or nothing when the input may be saved. After the checks
// of the number fields come the answer (letters of the options, as questionnaire files take them)
// and the lengths of the texts.
std::optional<TInputFault> CheckQuestionInput(const TQuestionInput& input);

// The record the editor appends to (or writes over in) the create window's list. Call only after a
// passed check.
TQuestion MemoryQuestion(const TQuestionInput& input);
// The column values a Question row gets, whether from the editor in database mode or from the
// create window storing a record: texts trimmed, "<br>" for line breaks, the answer as the grader
// reads it (upper case, option order, list separators).
TQuestion StoredQuestion(const TQuestionInput& input);
TQuestion StoredQuestion(const TQuestion& record);

}  // namespace core::authoring

#pragma once
// The in-memory records of a questionnaire that exists only in the create window: its parts and
// its questions, as the question and part editors leave them (texts not yet trimmed).

#include <string>

#include "core/QuestionKinds.h"

namespace core::authoring {

struct TQuestionPart {
    int PartKey = 0;  // temporary key, never reused while the window is open
    std::string Title;
    std::string Intro;  // line breaks already turned into "<br>"
};

struct TQuestion {
    int QuestionTypeID = QuestionTypeId(QuestionType::SingleChoice);
    int SpecialAnswer = 0;
    std::string Title;
    std::string Intro;    // line breaks turned into "<br>"
    std::string Content;  // options, line breaks turned into "<br>"
    std::string Answer;   // line breaks removed
    int MNO = 0;          // PartKey of the question's part, 0 for none
    int SNO = 0;
    double Score = 0;
    std::string SubScore;
    int Required = 0;

    bool operator==(const TQuestion&) const = default;
};

}  // namespace core::authoring

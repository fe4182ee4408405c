#pragma once
// One question as read to build a topic's questionnaire page; the cache keeps only what grading a
// post needs of it (TGradedQuestions).

#include <cstdint>
#include <string>

#include "core/QuestionKinds.h"

namespace web {

struct TQuestion {
    std::int64_t QuestionID = 0;
    core::QuestionType QuestionType =
        core::QuestionType::Other;  // core::QuestionTypeCode of its QuestionTypeID
    int SpecialAnswer = 0;
    int Required = 0;
    std::string Title;
    std::string Intro;
    std::string Content;
    std::int64_t MNO = 0;
    std::string SNO;
    std::string Answer;
    double Score = 0;
    std::string SubScore;
};

}  // namespace web

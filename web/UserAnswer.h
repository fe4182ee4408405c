#pragma once
// What one post holds for one question of the topic, aligned with TTopic::Questions.

#include <cstdint>
#include <string>

namespace web {

struct TUserAnswer {
    std::int64_t QuestionID = 0;
    std::string SNO;
    std::string Answer;         // chosen letters in received order, comma-joined
    std::string SpecialAnswer;  // the free text as submitted
    double Score = 0;
};

}  // namespace web

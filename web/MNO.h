#pragma once
// One part ("大题") of a questionnaire while its page is built; number 0 holds the questions
// that belong to no part.

#include <cstdint>
#include <string>

namespace web {

struct TMNO {
    std::int64_t QuestionPartID = 0;
    std::string Title;
    std::string Intro;
};

}  // namespace web

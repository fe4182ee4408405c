#pragma once
// The respondent of a post as the result page shows them.

#include <string>

namespace web {

struct TUser {
    std::string UserID;  // "0" for an anonymous respondent
    std::string Name;
    std::string Sex;
    std::string Photo;
};

}  // namespace web

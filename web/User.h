#pragma once
// The respondent of a post as the result page shows them.

#include <cstdint>
#include <string>

namespace web {

struct TUser {
    std::string UserID;       // "0" for an anonymous respondent
    std::int64_t Number = 0;  // UserID as a number, stored in JoinUser
    std::string Name;
    std::string Sex;
    std::string Photo;
};

}  // namespace web

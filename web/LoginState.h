#pragma once
// The session values a request carries ("UserID", "UserName", "UserType", "Status"), handed by
// the dispatcher to the page engine.

#include <string>

namespace web {

struct TLoginState {
    bool HasSession = false;
    std::string UserID;
    std::string UserName;
    std::string UserType;
    std::string Status;  // "Online" or "Offline"

    // The user a post is scored for: the session's UserID, or "0" for an anonymous respondent.
    std::string PostUser() const {
        if (!HasSession || UserID.empty() || UserID == "0") {
            return "0";
        }
        return UserID;
    }
    // Pages get the user navigation unless the session says "Offline" (or there is none).
    bool ShowsUserNavigation() const { return HasSession && Status != "Offline"; }
};

}  // namespace web

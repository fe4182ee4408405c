#pragma once
// The page a visitor is sent back to after logging in. It travels in a small cookie of its own, not
// in a session: a visitor who is only sent to the login page gets no session, so anonymous requests
// cannot fill the session store. Only pages of this site are ever read back from the cookie.

#include <string>

#include "web/http/HttpRequest.h"

namespace web {

class TReturnPage {
public:
    static constexpr const char* CookieName = "QNRETURN";

    // The Set-Cookie value remembering the page (a document name such as "Topic.htm?TopicID=3").
    static std::string Remember(const std::string& page);
    // The Set-Cookie value that makes the browser forget it.
    static std::string Forget();
    // The remembered page of the request, empty when there is none or it is not one of ours.
    static std::string Of(const HttpRequest& request);
    // A questionnaire page: "Topic.htm?TopicID=n" or, as older answers set it, "Topic-n.htm".
    static bool IsTopic(const std::string& page);
    // A questionnaire page or one of the user pages, named without a folder.
    static bool IsOwnPage(const std::string& page);
};

}  // namespace web

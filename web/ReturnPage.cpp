/*
 * Builds and checks the return-page cookie. Remember and Forget produce Set-Cookie values with the
 * same attributes. Of reads the value back only when IsOwnPage accepts it: a topic page in either
 * of two forms, or one of three user pages, all matched without regard to case. Any other value,
 * including a missing cookie, yields an empty string.
 */
#include "web/ReturnPage.h"

#include <strings.h>
#include <algorithm>
#include <cctype>

namespace web {

namespace {

// Path=/ lets every page of the site receive the cookie, and HttpOnly keeps it from scripts.
constexpr const char* CookieAttributes = "; Path=/; HttpOnly; SameSite=Lax";

bool SameText(const std::string& a, const char* b) {
    return ::strcasecmp(a.c_str(), b) == 0;
}

bool IsTopicPage(const std::string& page) {
    constexpr std::string_view prefix = "Topic-";
    constexpr std::string_view suffix = ".htm";
    // At least one character must lie between "Topic-" and ".htm", with 20 characters at most, so
    // 1 to 10 digits. For example, "topic-12.HTM" passes, while "Topic-.htm" and "Topic-1a.htm"
    // fail.
    if (page.size() <= prefix.size() + suffix.size() || page.size() > 20 ||
        ::strncasecmp(page.c_str(), prefix.data(), prefix.size()) != 0 ||
        ::strcasecmp(page.c_str() + page.size() - suffix.size(), suffix.data()) != 0) {
        return false;
    }
    return std::all_of(page.begin() + prefix.size(), page.end() - suffix.size(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// "Topic.htm?TopicID=n": a topic by its lasting number.
bool IsTopicById(const std::string& page) {
    constexpr std::string_view prefix = "Topic.htm?TopicID=";
    // One to 18 characters may follow the prefix, and each of them must be a digit.
    if (page.size() <= prefix.size() || page.size() > prefix.size() + 18 ||
        ::strncasecmp(page.c_str(), prefix.data(), prefix.size()) != 0) {
        return false;
    }
    return std::all_of(page.begin() + prefix.size(), page.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::string TReturnPage::Remember(const std::string& page) {
    return std::string(CookieName) + "=" + page + CookieAttributes;
}

std::string TReturnPage::Forget() {
    // An empty value with Max-Age=0 and the same Path makes the browser delete the cookie set by
    // Remember.
    return std::string(CookieName) + "=; Max-Age=0" + CookieAttributes;
}

std::string TReturnPage::Of(const HttpRequest& request) {
    const std::string page = request.Cookie(CookieName);
    // A page that fails IsOwnPage is dropped, so callers only ever redirect to the listed pages.
    return IsOwnPage(page) ? page : std::string{};
}

bool TReturnPage::IsTopic(const std::string& page) {
    return IsTopicPage(page) || IsTopicById(page);
}

bool TReturnPage::IsOwnPage(const std::string& page) {
    return IsTopicPage(page) || IsTopicById(page) || SameText(page, "UserInfo.htm") ||
           SameText(page, "UserTopicInfo.htm") || SameText(page, "UserAnswerInfo.htm");
}

}  // namespace web

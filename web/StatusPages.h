#pragma once
// The pages of the answers that are not a page of the site: not found, a refused request, a post
// that was not stored, a fault of the server. Each is a whole page in the site's look (the result
// template: doctype, language, title, viewport, navigation, the link to the topic list), in Chinese.

#include <string>

#include "web/Questionnaire.h"

namespace web {

// "找不到网页" and the like: the title and heading of a status's page.
std::string StatusTitle(int status);
// What the status means to a visitor, as one sentence.
std::string StatusExplanation(int status);

// The UTF-8 page of a status; detailHtml (already escaped) follows the explanation.
std::string BuildStatusPage(const TQuestionnaire& engine, int status, const std::string& detailHtml = {});

// What a page for a post that was not stored needs.
struct TRefusedPost {
    int status = 400;
    std::string message;       // why, in the respondent's words
    std::int64_t topicId = 0;  // 0: the post named no topic the service knows
    TParameters resend;        // the fields to send again with "重新提交"; empty: no resending
    bool loginLink = false;    // the topic needs a login
};

// The page for a post that was not stored. It tells that the answers are kept on this device, and
// offers "返回问卷" (the questionnaire page restores them) and, where sending again may work,
// "重新提交". Its script keeps the browser's draft; only a stored post's result page lets it go.
std::string BuildRefusedPostPage(const TQuestionnaire& engine, const TRefusedPost& refused);

}  // namespace web

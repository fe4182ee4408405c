#pragma once
// The checks a post must pass before it is graded: what the questionnaire page's script checks, and
// what no form of the topic sends. The server grades what it stores, so it does not take the page's
// word for any of it.

#include <optional>
#include <string>

#include "web/Questionnaire.h"
#include "web/Topic.h"

namespace web {

struct TPostRefusal {
    int status = 400;     // 400 a post no page of the topic sends; 409 a page older than the topic's
    std::string message;  // for the respondent, naming the question ("第 n 题") where there is one
};

// The first check of the table that the post fails, nothing when it passes them all.
std::optional<TPostRefusal> CheckPost(const TTopic& topic, const TParameters& parameters);

// "PageStamp" of a page of ours: 16 hexadecimal digits.
bool IsPageStampShape(const std::string& stamp);
// "SubmissionID" of a page of ours: 128 bits as 32 hexadecimal digits.
bool IsSubmissionIdShape(const std::string& submissionId);

}  // namespace web

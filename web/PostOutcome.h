#pragma once
// What became of one posted questionnaire: stored (or stored before, under the same submission id),
// refused for a reason the respondent can act on, or not stored for a failure of the server.

#include <string>

namespace web {

struct TPostOutcome {
    // 200: the answers are stored and page is their result page. Otherwise nothing was stored:
    // 400 the post fails a check, 403 the topic cannot be answered now (closed, not open yet, a
    // login needed, answered before without repeats), 409 the questionnaire changed since the page
    // was served, 500 a fault of the server, 503 the database could not store it (busy, full disk,
    // I/O error): the same post may be sent again.
    int status = 200;
    // The result page (UTF-8) when stored; for a refusal the page's own content when it has one (the
    // earlier result of a topic answered before), else empty.
    std::string page;
    // Why the post was refused, as the respondent reads it (UTF-8); empty when stored.
    std::string message;

    bool Stored() const { return status == 200; }
    static TPostOutcome Refused(int status, std::string message, std::string page = {}) {
        return {status, std::move(page), std::move(message)};
    }
};

}  // namespace web

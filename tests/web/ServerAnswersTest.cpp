// Tests of the answers the server gives without the handler.

#include <gtest/gtest.h>

#include <string>

#include "core/Gbk.h"
#include "web/http/ServerAnswers.h"

namespace {

// Error texts come from exceptions that may quote a request: the cut keeps them small and still
// valid UTF-8 for the GBK conversion that follows.
TEST(ServerAnswersCapText, CutsAtACharacterBoundaryAndMarksTheCut) {
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string capped;
    };
    for (const Case& c : {Case{"short", 10, "short"}, Case{"exactly10!", 10, "exactly10!"},
                          Case{"abcdefghijkl", 10, "abcdefghij..."},
                          // "甲" is three bytes: a cut inside it steps back to before it.
                          Case{"ab甲乙", 4, "ab..."}, Case{"ab甲乙", 5, "ab甲..."}, Case{"甲乙", 0, "..."}}) {
        EXPECT_EQ(web::CapText(c.text, c.maxBytes), c.capped) << c.text << " / " << c.maxBytes;
    }
}

TEST(ServerAnswersErrorResponse, Status500WithTheCappedTextInGbk) {
    const web::HttpResponse response = web::ErrorResponse("数据库错误");
    EXPECT_EQ(response.Status(), 500);
    EXPECT_EQ(response.Body(), core::Utf8ToGbk("数据库错误"));
    EXPECT_EQ(web::ErrorResponse(std::string(1000, 'x')).Body().size(), web::MaxErrorTextBytes + 3);
}

TEST(ServerAnswersRefusalResponse, StatusLineTextAndAllowOnlyFor405) {
    const web::HttpResponse refused = web::RefusalResponse(405);
    EXPECT_EQ(refused.Status(), 405);
    EXPECT_EQ(refused.Body(), "405 Method Not Allowed");
    EXPECT_EQ(refused.Header("Allow"), "GET, HEAD, POST");
    const web::HttpResponse tooLarge = web::RefusalResponse(413);
    EXPECT_EQ(tooLarge.Body(), "413 Payload Too Large");
    EXPECT_EQ(tooLarge.Header("Allow"), "");
    EXPECT_EQ(web::RefusalResponse(418).Body(), "418 Error");
}

}  // namespace

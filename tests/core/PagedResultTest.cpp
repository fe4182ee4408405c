// The paging and search logic behind every paged list of the desktop program.

#include <gtest/gtest.h>

#include "core/ListQuery.h"
#include "core/PagedResult.h"

namespace {

// Sixty-five rows hold their own index. Three pages, with page 3 starting at row 60, mean thirty
// rows a page, so the last page holds only rows 60 to 64. ShowPage returns the page it clamped to:
// 0 goes to 1 and 99 to 3.
TEST(PagedResult, ClampsPagesAndNavigatesOnlyWhereItLeads) {
    std::vector<core::SqlCell> cells(65);
    for (int i = 0; i < 65; ++i) {
        cells[i].kind = core::ValueKind::Integer;
        cells[i].integer = i;
    }
    core::TPagedResult result;
    result.Hold(std::make_unique<core::TSqliteTable>(
        std::vector<std::string>{"N"}, std::vector<core::ValueKind>{core::ValueKind::Integer}, cells));
    EXPECT_EQ(result.PageCount(), 3);
    EXPECT_EQ(result.ShowPage(0), 1);
    // A target is empty where its button would lead nowhere; on page 1 there is no first or
    // previous page to go to.
    EXPECT_FALSE(result.FirstTarget());
    EXPECT_FALSE(result.PreviousTarget());
    EXPECT_EQ(result.ShowPage(99), 3);
    EXPECT_EQ(result.FirstRow(), 60);
    EXPECT_EQ(result.LastRow(), 64);
    EXPECT_EQ(result.RowAt(result.FirstRow()).FieldAsInteger(0), 60);
    EXPECT_FALSE(result.NextTarget());
    EXPECT_EQ(result.PreviousTarget(), 2);
    result.ShowPage(2);
    // From the middle page of three, every button leads somewhere.
    const core::TPageButtons buttons = result.Buttons();
    EXPECT_TRUE(buttons.first && buttons.previous && buttons.next && buttons.last);
}

// The underscore matches one whole UTF-8 character, not one byte, as "调_" against "调查" shows.
// ASCII letters match in either case, and an empty search is found in any text.
TEST(LikeContains, FollowsLikeRulesOverUtf8Text) {
    struct Case {
        const char* text;
        const char* search;
        bool found;
    };
    for (const Case& c :
         {Case{"调查二", "调查", true}, Case{"问卷调查", "查", true},
          Case{"Gamma \"引号\"", "\"引号\"", true}, Case{"ABC", "b", true}, Case{"调查", "调_", true},
          Case{"调查表", "调%表", true}, Case{"调查", "查调", false}, Case{"", "x", false},
          Case{"abc", "", true}, Case{"100%", "0%", true}, Case{"单选", "单选题", false}}) {
        EXPECT_EQ(core::LikeContains(c.text, c.search), c.found) << c.text << " / " << c.search;
    }
}

}  // namespace

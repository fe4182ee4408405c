// The topic list page: script data, page clamping and navigation.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Gbk.h"
#include "tests/support/PageEngineFixture.h"

namespace {

using testsupport::PageEngineFixture;
using testsupport::PageTopicRow;

// The pictures of the pager: plain ones are decoration, a link's picture names where it leads.
constexpr const char* First = "First.gif";
// Link compares pictures by address, so callers must pass these constants and not equal strings
// built elsewhere.
constexpr const char* Prev = "Prev.gif";
constexpr const char* Next = "Next.gif";
constexpr const char* Last = "Last.gif";

// Builds the markup of a pager picture that is not a link, as the page shows it when the target
// page does not apply.
std::string Plain(const char* picture) {
    return std::string("<img src='./Template/Default/") + picture + "' alt='' border=0>";
}

std::string Link(int page, const char* picture) {
    // Any picture other than First, Prev or Next falls through to the last-page alt text.
    const std::string name = picture == First  ? "第一页"
                             : picture == Prev ? "上一页"
                             : picture == Next ? "下一页"
                                               : "最后一页";
    return "<a href=Topics.htm?PageIndex=" + std::to_string(page) + "><img src='./Template/Default/" +
           picture + "' alt='" + name + "' border=0></a>";
}

// Builds topic lists on a page engine over the test database and reads back the script data the
// list page fills in.
class TopicListTest : public PageEngineFixture {
protected:
    // Topics created one day apart, so cache index k is the topic created k days before the newest.
    void AddTopics(int count) {
        const auto questionnaire = AddQuestionnaire("问卷");
        // Titles are added from the highest number down, with title number i dated day i + 1, so
        // title 0 is the oldest and takes cache index count - 1.
        for (int i = count - 1; i >= 0; --i) {
            PageTopicRow row;
            row.title = "话题" + std::to_string(i);
            // Days below 10 get a leading zero: i = 8 gives "09", and i = 9 gives "10".
            row.createDate = "2013-03-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + " 10:00:00";
            AddTopic(questionnaire, row);
        }
        // The engine is started after the rows are in place, so it sees them.
        StartEngine();
    }

    // The script data as filled into the test template "<script>#上线问卷#\r\n</script>".
    static std::string Data(const std::string& page) {
        // The offset of 8 skips the "<script>" tag itself.
        const auto from = page.find("<script>") + 8;
        return page.substr(from, page.find("\r\n</script>") - from);
    }

    // Cache indexes of the topics the page links to, in page order.
    static std::vector<int> LinkedIndexes(const std::string& data) {
        std::vector<int> indexes;
        for (auto at = data.find("<a href=Topic-"); at != std::string::npos;
             at = data.find("<a href=Topic-", at + 1)) {
            // 14 is the length of "<a href=Topic-", and stoi stops at the ".htm" after the digits.
            indexes.push_back(std::stoi(data.substr(at + 14)));
        }
        return indexes;
    }

    static std::vector<int> Range(int from, int to) {
        std::vector<int> values;
        for (int i = from; i <= to; ++i) {
            values.push_back(i);
        }
        return values;
    }
};

// Ten topics per page: 11 topics give two pages, with index 10 alone on page 2. A request past the
// end clamps to the last page (5 becomes 3), zero or a negative page clamps to 1, and no topics
// show page 0 of 0 with all four pictures plain.
TEST_F(TopicListTest, PagesClampAndNavigate) {
    const struct {
        int topics;
        int requested;
        int shown;
        int pageCount;
        std::vector<int> indexes;
        std::string navigation;
    } cases[] = {
        {9, 1, 1, 1, Range(0, 8), Plain(First) + Plain(Prev) + Plain(Next) + Plain(Last)},
        {10, 1, 1, 1, Range(0, 9), Plain(First) + Plain(Prev) + Plain(Next) + Plain(Last)},
        {11, 1, 1, 2, Range(0, 9), Plain(First) + Plain(Prev) + Link(2, Next) + Link(2, Last)},
        {11, 2, 2, 2, {10}, Link(1, First) + Link(1, Prev) + Plain(Next) + Plain(Last)},
        {25, 2, 2, 3, Range(10, 19), Link(1, First) + Link(1, Prev) + Link(3, Next) + Link(3, Last)},
        {25, 5, 3, 3, Range(20, 24), Link(1, First) + Link(2, Prev) + Plain(Next) + Plain(Last)},
        {25, 0, 1, 3, Range(0, 9), Plain(First) + Plain(Prev) + Link(2, Next) + Link(3, Last)},
        {25, -4, 1, 3, Range(0, 9), Plain(First) + Plain(Prev) + Link(2, Next) + Link(3, Last)},
        {0, 1, 0, 0, {}, Plain(First) + Plain(Prev) + Plain(Next) + Plain(Last)},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty Topic table, so earlier cases leave no topics behind.
        database.Db().Connection().Execute("DELETE FROM Topic");
        AddTopics(c.topics);
        SCOPED_TRACE(std::to_string(c.topics) + " topics, page " + std::to_string(c.requested));

        const std::string data = Data(engine->BuildTopicList(c.requested));

        EXPECT_EQ(LinkedIndexes(data), c.indexes);
        const std::string tail = "\r\nPageIndex=" + std::to_string(c.shown) +
                                 ";\r\nPageCount=" + std::to_string(c.pageCount) + ";";
        EXPECT_NE(data.find(tail), std::string::npos);
        const auto navigationAt = data.find("\r\nFirstPage=");
        ASSERT_NE(navigationAt, std::string::npos);
        std::string navigation = data.substr(navigationAt);
        // Removing the four variable names with their quotes leaves the four pictures joined,
        // followed by the last closing quote and semicolon.
        for (const char* name :
             {"\r\nFirstPage=\"", "\";\r\nPrevPage=\"", "\";\r\nNextPage=\"", "\";\r\nLastPage=\""}) {
            navigation.erase(navigation.find(name), std::string(name).size());
        }
        EXPECT_EQ(navigation, c.navigation + "\";");
    }
}

TEST_F(TopicListTest, SevenLinesPerTopicWithItsPositionOnThePage) {
    const auto questionnaire = AddQuestionnaire("问卷");
    for (int i = 0; i < 11; ++i) {
        PageTopicRow row;
        row.createDate = "2013-01-05 09:03:07";
        row.title = "T" + std::to_string(i);
        // All rows share one date, so position in the cache follows TopicID.
        if (i == 0) {  // the oldest TopicID comes last in the cache: index 10, alone on page 2
            row.introImage = "Attachment/Topic/a.gif";
            row.note = "说明";
            row.topicType = 2;
            row.canRepost = 1;
            row.markByHand = 1;
        }
        AddTopic(questionnaire, row);
    }
    StartEngine();

    const std::string data = Data(engine->BuildTopicList(2));

    // The script arrays start at 0 on each page while the link keeps the cache index, here 10. The
    // date is written with year, month and day and no leading zeros.
    EXPECT_EQ(data.substr(0, data.find("\r\nPageIndex=")),
              "\r\nTopics[0]=\"<a href=Topic-10.htm>T0</a>\";"
              "\r\nIntroImages[0]=\"Attachment/Topic/a.gif\";"
              "\r\nNotes[0]=\"说明\";"
              "\r\nTopicType[0]=\"2\";"
              "\r\nCanRepost[0]=\"1\";"
              "\r\nMarkByHand[0]=\"1\";"
              "\r\nCreateDate[0]=\"2013年1月5日\";");
}

TEST_F(TopicListTest, SecondTopicOfPageTwoLinksToIndexElevenAtPositionOne) {
    AddTopics(12);

    const std::string data = Data(engine->BuildTopicList(2));

    // With 12 topics, page 2 holds indexes 10 and 11, and 11 is the oldest topic, title 0.
    EXPECT_NE(data.find("Topics[1]=\"<a href=Topic-11.htm>话题0</a>\";"), std::string::npos);
}

TEST_F(TopicListTest, TitlesAndNotesAreEscapedForTheScriptString) {
    const auto questionnaire = AddQuestionnaire("问卷");
    PageTopicRow row;
    row.title = "他说\"好\"\r\n第二行";
    row.note = "注\"释\"";
    AddTopic(questionnaire, row);
    StartEngine();

    const std::string data = Data(engine->BuildTopicList(1));

    // Double quotes become backslash-quote and CRLF becomes <br>, so the title stays inside one
    // script string.
    EXPECT_NE(data.find("Topics[0]=\"<a href=Topic-0.htm>他说\\\"好\\\"<br>第二行</a>\";"),
              std::string::npos);
    EXPECT_NE(data.find("Notes[0]=\"注\\\"释\\\"\";"), std::string::npos);
}

TEST_F(TopicListTest, PageTitleIsFilledIn) {
    AddTopics(1);
    // rfind from position 0 succeeds only when the page starts with the filled-in title.
    EXPECT_EQ(engine->BuildTopicList(1).rfind("<title>墨禾问卷在线</title>", 0), 0u);
}

TEST_F(TopicListTest, GbkPageIsTheUtf8PageConverted) {
    const auto questionnaire = AddQuestionnaire("问卷");
    for (int i = 0; i < 12; ++i) {
        PageTopicRow row;
        row.title = "中文话题\"" + std::to_string(i) + "\"";
        row.note = "备注€";  // not in GBK: becomes a numeric reference either way
        AddTopic(questionnaire, row);
    }
    StartEngine();

    // Pages 0 and 3 go through clamping, so clamped pages must convert the same way too.
    for (int page : {0, 1, 2, 3}) {
        EXPECT_EQ(engine->BuildTopicListGbk(page), core::Utf8ToGbk(engine->BuildTopicList(page))) << page;
    }
}

TEST_F(TopicListTest, UnreadableCreateDateFailsTheRequest) {
    const auto questionnaire = AddQuestionnaire("问卷");
    PageTopicRow row;
    row.createDate = "not a date";
    AddTopic(questionnaire, row);
    StartEngine();

    // The invalid_argument from reading the date is not caught, so the whole request fails.
    EXPECT_THROW(engine->BuildTopicList(1), std::invalid_argument);
}

}  // namespace

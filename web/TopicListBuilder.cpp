/*
 * Renders one page of the topic list as script assignments for the Topics.htm template, in UTF-8
 * or GBK: Build clamps the page number, emits per-topic lines from TopicLines and the paging
 * pictures from NavigationLines, then fills the template. Every fixed Chinese text goes through
 * Text, which picks the copy in the builder's encoding, so the markers match the chosen template
 * and the output needs no conversion. The builder holds references to the engine and the snapshot,
 * which must outlive it.
 */
#include "web/TopicListBuilder.h"

#include <algorithm>

#include "core/DateText.h"
#include "core/Gbk.h"
#include "web/Questionnaire.h"

namespace web {

namespace {

// The Chinese texts of the list in both encodings, converted once.
struct TListTexts {
    std::string utf8;
    std::string gbk;
    explicit TListTexts(const char* text) : utf8(text), gbk(core::Utf8ToGbk(text)) {}
};

const TListTexts& ListText(const char* text) {
    // These are function-local statics: each text is converted to GBK once, on first use, and
    // lives for the whole program, so Text can hand out references to them.
    static const TListTexts title("墨禾问卷在线");
    static const TListTexts titleMarker("#标题#");
    static const TListTexts dataMarker("#上线问卷#");
    static const TListTexts year("年");
    static const TListTexts month("月");
    static const TListTexts day("日");
    static const TListTexts firstPage("第一页");
    static const TListTexts prevPage("上一页");
    static const TListTexts nextPage("下一页");
    static const TListTexts lastPage("最后一页");
    for (const TListTexts* texts : {&title, &titleMarker, &dataMarker, &year, &month, &day, &firstPage,
                                    &prevPage, &nextPage, &lastPage}) {
        if (texts->utf8 == text) {
            return *texts;
        }
    }
    // A text not in the list yields an empty pair rather than throwing.
    static const TListTexts none("");
    return none;
}

// A link's picture names the page it leads to; a plain picture (no page that way) is decoration.
std::string PictureLink(int pageNumber, const std::string& pictureUrl, const char* name) {
    // The markup lands inside a double-quoted script string, so it uses single quotes and an
    // unquoted href.
    return "<a href=Topics.htm?PageIndex=" + std::to_string(pageNumber) + "><img src='" + pictureUrl +
           "' alt='" + name + "' border=0></a>";
}

std::string Picture(const std::string& pictureUrl) {
    return "<img src='" + pictureUrl + "' alt='' border=0>";
}

}  // namespace

TTopicListBuilder::TTopicListBuilder(const TQuestionnaire& engine, const TSiteSnapshot& snapshot, bool gbk)
    : m_engine(engine), m_snapshot(snapshot), m_gbk(gbk) {}

std::string TTopicListBuilder::Build(int pageNumber) const {
    const auto& topics = m_snapshot.Topics;
    const int pageCount = m_snapshot.PageCount;
    const int pageSize = m_engine.PageSize();
    int n = pageNumber;
    if (n < 1) {
        n = 1;
    } else if (n > pageCount) {
        n = pageCount;
    }
    // Example: with a page size of 10, 25 topics and 3 pages, a request for page 5 clamps n to 3,
    // so first is 20 and last is min(29, 24) = 24. With no open topic PageCount is 0, n ends as 0
    // or 1, and max and min leave an empty range.
    const int first = std::max(0, (n - 1) * pageSize);
    const int last = std::min(first + pageSize - 1, static_cast<int>(topics.size()) - 1);

    std::string data;
    for (int k = first; k <= last; ++k) {
        data += TopicLines(k - first, topics[k]);
    }
    data += "\r\nPageIndex=" + std::to_string(n) + ";";
    data += "\r\nPageCount=" + std::to_string(pageCount) + ";";
    data += NavigationLines(n);

    const std::string& templateText = m_gbk ? m_engine.TopicsTemplateGbk() : m_engine.Template("Topics.htm");
    return TQuestionnaire::FillTemplate(templateText,
                                        {{Text("#标题#"), Text("墨禾问卷在线")}, {Text("#上线问卷#"), data}});
}

std::string TTopicListBuilder::TopicLines(int position, const TTopic& topic) const {
    // position counts from 0 within this page, while the link uses the topic's snapshot-wide
    // Index: the third topic of page 2 with 10 per page is Topics[2] in the script but links to
    // Topic-12.htm.
    const std::string j = std::to_string(position);
    const std::string& title = m_gbk ? topic.TopicTitleScriptGbk : topic.TopicTitleScript;
    const std::string& image = m_gbk ? topic.IntroImageGbk : topic.IntroImageScript;
    const std::string& note = m_gbk ? topic.NoteScriptGbk : topic.NoteScript;
    std::string lines;
    lines +=
        "\r\nTopics[" + j + "]=\"<a href=Topic-" + std::to_string(topic.Index) + ".htm>" + title + "</a>\";";
    lines += "\r\nIntroImages[" + j + "]=\"" + image + "\";";
    lines += "\r\nNotes[" + j + "]=\"" + note + "\";";
    lines += "\r\nTopicType[" + j + "]=\"" + std::to_string(topic.TopicType) + "\";";
    lines += "\r\nCanRepost[" + j + "]=\"" + topic.CanRepost + "\";";
    lines += "\r\nMarkByHand[" + j + "]=\"" + topic.MarkByHand + "\";";
    lines += "\r\nCreateDate[" + j + "]=\"" + DateText(topic.CreateDate) + "\";";
    return lines;
}

std::string TTopicListBuilder::DateText(const std::string& createDate) const {
    // std::tm counts years from 1900 and months from 0, hence the offsets.
    const std::tm date = core::ParseDateTime(createDate);
    return std::to_string(date.tm_year + 1900) + Text("年") + std::to_string(date.tm_mon + 1) + Text("月") +
           std::to_string(date.tm_mday) + Text("日");
}

std::string TTopicListBuilder::NavigationLines(int n) const {
    const int pageCount = m_snapshot.PageCount;
    const std::string firstUrl = m_engine.TemplateUrl("First.gif");
    const std::string prevUrl = m_engine.TemplateUrl("Prev.gif");
    const std::string nextUrl = m_engine.TemplateUrl("Next.gif");
    const std::string lastUrl = m_engine.TemplateUrl("Last.gif");
    // With 3 pages and page 1 shown, First and Prev are plain pictures while Next and Last link to
    // pages 2 and 3; one page or none leaves all four plain.
    const bool backLinks = pageCount >= 2 && n != 1;
    const bool forwardLinks = pageCount >= 2 && n != pageCount;
    const std::string first =
        backLinks ? PictureLink(1, firstUrl, Text("第一页").c_str()) : Picture(firstUrl);
    const std::string prev =
        backLinks ? PictureLink(n - 1, prevUrl, Text("上一页").c_str()) : Picture(prevUrl);
    const std::string next =
        forwardLinks ? PictureLink(n + 1, nextUrl, Text("下一页").c_str()) : Picture(nextUrl);
    const std::string last =
        forwardLinks ? PictureLink(pageCount, lastUrl, Text("最后一页").c_str()) : Picture(lastUrl);
    return "\r\nFirstPage=\"" + first + "\";\r\nPrevPage=\"" + prev + "\";\r\nNextPage=\"" + next +
           "\";\r\nLastPage=\"" + last + "\";";
}

const std::string& TTopicListBuilder::Text(const char* utf8) const {
    const TListTexts& texts = ListText(utf8);
    return m_gbk ? texts.gbk : texts.utf8;
}

}  // namespace web

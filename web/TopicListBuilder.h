#pragma once
// One page of the topic list: the topics of the page as script data for the template
// "Topics.htm", whose own script draws the list. Reads only a snapshot of the cache.

#include <string>

#include "web/SiteSnapshot.h"
#include "web/Topic.h"

namespace web {

class TQuestionnaire;

class TTopicListBuilder {
public:
    // gbk: build from the GBK template and texts, so the page can be sent as it is.
    TTopicListBuilder(const TQuestionnaire& engine, const TSiteSnapshot& snapshot, bool gbk);

    // The page for the requested page number, clamped to the pages there are. Throws
    // std::invalid_argument when a topic's CreateDate is not a date.
    std::string Build(int pageNumber) const;

private:
    std::string TopicLines(int position, const TTopic& topic) const;
    std::string DateText(const std::string& createDate) const;
    std::string NavigationLines(int pageNumber) const;
    const std::string& Text(const char* utf8) const;

    const TQuestionnaire& m_engine;
    const TSiteSnapshot& m_snapshot;
    bool m_gbk;
};

}  // namespace web

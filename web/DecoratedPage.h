#pragma once
// A cached page held once: its bytes with the places of "#顶部导航#", "#版本#" and a topic page's index
// found when the page enters the cache. A request sends the stretches between the places and the
// fragments for them as one response of several buffers, so neither guests nor users cost a copy of
// the page. A request that accepts gzip gets the same pieces deflated: the stretches once per page,
// at its first such request, and the fragments once for all pages.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "web/http/GzipPieces.h"

namespace web {

struct TDecoratedPage {
    enum class Slot { Navigation, Version, TopicIndex };
    struct Place {
        std::size_t offset;  // in source, where the placeholder stands
        std::size_t length;  // of the placeholder
        Slot slot;
    };
    std::string_view source;
    std::shared_ptr<const void> owner;  // keeps source alive when the cache does not
    std::vector<Place> places;          // by offset
    // What stands in the TopicIndex places: the topic's place in the list of the snapshot that holds
    // the page. Kept apart from the bytes, so a topic moved one place on needs no new page.
    std::string index;
    GzipPiece gzipIndex;  // index, deflated (stored: a few digits)
    // The stretches between the places, deflated at the first request for them; shared by every
    // snapshot that keeps the page, so a rebuild of the site does not compress it again.
    struct GzipStretches {
        std::once_flag made;
        std::vector<GzipPiece> pieces;
    };
    std::shared_ptr<GzipStretches> gzip;
    // Why the page could not be built (UTF-8): it is answered with status 500 and this text.
    std::string failure;
};

}  // namespace web

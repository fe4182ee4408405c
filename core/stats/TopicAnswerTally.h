#pragma once
// How often each answer item was stored at each position of a topic's answer lists. Every
// question statistic of the topic is counted from it, so the topic's answers are read once for
// all its questions, and again only after something was written to the database.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/SqliteConnection.h"

namespace core {

struct TallyItem {
    std::string text;
    std::int64_t times = 0;
};

class TopicAnswerTally {
public:
    // Adds one stored answer list (items joined by the list separator); a blank list has no items.
    void AddList(std::string_view list);
    // The distinct items stored at `position`, each with how often it was stored; empty past the
    // longest list.
    const std::vector<TallyItem>& ItemsAt(std::size_t position) const;
    std::size_t DistinctItems() const { return m_distinctItems; }

private:
    // The distinct items of one position. An item of up to 7 bytes (the letters of a choice
    // question) is told by one number, its packed bytes, in a small open-addressing table; longer
    // items (free text posted in place of letters) are compared as text.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Position {
        std::vector<TallyItem> items;
        std::vector<std::uint64_t> slotKeys;   // 0: a free slot
        std::vector<std::uint32_t> slotItems;  // index into items
        std::size_t packedItems = 0;
        std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> longItems;
    };
    // The common case, kept small to be inlined: a packed item found in its first slot.
    bool CountKnownPacked(std::size_t index, std::uint64_t key);
    void Add(std::size_t index, std::string_view item, std::uint64_t key);
    void AddLong(Position& position, std::string_view item);
    void AddPacked(Position& position, std::string_view item, std::uint64_t key);
    static void GrowSlots(Position& position);

    std::vector<Position> m_positions;
    std::size_t m_distinctItems = 0;
};

// The tally of the topic's stored answers. Call inside the caller's read transaction (which
// holds the request lock). A tally read before is reused while the connection's change stamp
// is the same, so it never shows figures older than the file; throws on a database error.
std::shared_ptr<const TopicAnswerTally> ReadTopicAnswerTally(TSqliteConnection& connection,
                                                             std::int64_t topicId);

}  // namespace core

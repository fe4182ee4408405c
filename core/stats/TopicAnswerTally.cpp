#include "core/stats/TopicAnswerTally.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <list>
#include <mutex>

#include "core/AsciiText.h"
#include "core/ListText.h"

namespace core {

namespace {

// Slots of a position's table of packed items at first: room for the letters of a choice question.
constexpr std::size_t InitialSlots = 32;
// A topic with at least this share of all stored answers (1 in N) is read by one pass over the
// whole answer table, which reads pages in file order; a smaller one by looking its rows up.
constexpr std::int64_t TableScanShare = 4;
// Tallies kept: the topics of a few open statistics windows.
constexpr std::size_t CachedTallies = 4;
// Free text posted in place of letters could make a tally as large as the answers themselves;
// such a tally is used once and not kept.
constexpr std::size_t MaxCachedItems = 65536;

// An item of up to 7 bytes is told by one number: its bytes, and above them its length + 1 (so
// never 0). Longer items have the key 0 and are compared as text.
constexpr std::size_t MaxPackedBytes = 7;

std::uint64_t LengthMark(std::size_t size) {
    return (std::uint64_t{size} + 1) << 56;
}

std::uint64_t PackedKey(std::string_view item) {
    std::uint64_t key = LengthMark(item.size());
    for (std::size_t i = 0; i < item.size(); ++i) {
        key |= std::uint64_t{static_cast<unsigned char>(item[i])} << (8 * i);
    }
    return key;
}

struct ListItem {
    std::size_t size = 0;
    std::uint64_t key = 0;  // PackedKey, or 0 for an item longer than MaxPackedBytes
    bool last = false;
};

// The item of a list that starts at `start`. Where 8 bytes remain, one load finds a separator
// among them and gives the packed bytes without a branch per byte (a letter, a few letters and
// commas: nearly every item).
ListItem ReadItem(std::string_view list, std::size_t start) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t LowBits = 0x0101010101010101ull;
        constexpr std::uint64_t HighBits = 0x8080808080808080ull;
        if (list.size() - start >= sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, list.data() + start, sizeof word);
            const std::uint64_t x = word ^ (LowBits * static_cast<unsigned char>(ListSeparator));
            // The lowest byte that was the separator has its high bit set (the classic zero-byte test).
            const std::uint64_t separators = (x - LowBits) & ~x & HighBits;
            if (separators != 0) {
                const std::size_t size = static_cast<std::size_t>(std::countr_zero(separators)) / 8;
                const std::uint64_t bytes = size == 0 ? 0 : word & (~std::uint64_t{0} >> (64 - 8 * size));
                return {size, bytes | LengthMark(size), false};
            }
        }
    }
    const std::size_t separator = list.find(ListSeparator, start);
    const std::size_t end = separator == std::string_view::npos ? list.size() : separator;
    const std::size_t size = end - start;
    return {size, size <= MaxPackedBytes ? PackedKey(list.substr(start, size)) : 0,
            separator == std::string_view::npos};
}

// Fibonacci hashing: the high bits of the product mix all bytes of the key.
std::size_t SlotOf(std::uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}

// The topic's participations in order, to test each row of a pass over the whole answer table.
std::vector<std::int64_t> ParticipationIds(TSqliteConnection& connection, std::int64_t topicId) {
    std::vector<std::int64_t> ids;
    connection.ForEachRow("SELECT JoinUserID FROM JoinUser WHERE TopicID = ?", {topicId},
                          [&](TSqliteRow& row) { ids.push_back(row.Integer(0)); });
    std::sort(ids.begin(), ids.end());
    return ids;
}

void AddStoredLists(TSqliteConnection& connection, std::int64_t topicId, TopicAnswerTally& tally) {
    const std::vector<std::int64_t> ids = ParticipationIds(connection, topicId);
    if (ids.empty()) {
        return;
    }
    // The highest key stands for the size of the table: exact unless rows were deleted.
    const std::int64_t storedAnswers =
        connection.GetTableInt("SELECT MAX(UserEvaluationID) FROM UserEvaluation");
    if (static_cast<std::int64_t>(ids.size()) * TableScanShare >= storedAnswers) {
        connection.ForEachRow("SELECT JoinUserID, Answer FROM UserEvaluation", {}, [&](TSqliteRow& row) {
            if (std::binary_search(ids.begin(), ids.end(), row.Integer(0))) {
                tally.AddList(row.Text(1));
            }
        });
        return;
    }
    connection.ForEachRow(
        "SELECT Answer FROM UserEvaluation WHERE JoinUserID IN (SELECT JoinUserID FROM JoinUser WHERE "
        "TopicID = ?)",
        {topicId}, [&](TSqliteRow& row) { tally.AddList(row.Text(0)); });
}

struct CachedTally {
    TChangeStamp stamp;
    std::int64_t topicId = 0;
    std::shared_ptr<const TopicAnswerTally> tally;
};

// Shared by all connections of the process (each with its own stamps), most recent first.
class TallyCache {
public:
    std::shared_ptr<const TopicAnswerTally> Find(const TChangeStamp& stamp, std::int64_t topicId) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const CachedTally& entry) {
            return entry.stamp == stamp && entry.topicId == topicId;
        });
        if (found == m_entries.end()) {
            return nullptr;
        }
        m_entries.splice(m_entries.begin(), m_entries, found);
        return found->tally;
    }

    void Keep(const TChangeStamp& stamp, std::int64_t topicId,
              std::shared_ptr<const TopicAnswerTally> tally) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A tally of an older stamp of the same connection can never be used again.
        m_entries.remove_if([&](const CachedTally& entry) {
            return entry.stamp.connection == stamp.connection && !(entry.stamp == stamp);
        });
        m_entries.push_front({stamp, topicId, std::move(tally)});
        if (m_entries.size() > CachedTallies) {
            m_entries.pop_back();
        }
    }

private:
    std::mutex m_mutex;
    std::list<CachedTally> m_entries;
};

TallyCache& Cache() {
    static TallyCache cache;
    return cache;
}

}  // namespace

void TopicAnswerTally::AddList(std::string_view list) {
    if (IsBlank(list)) {
        return;
    }
    for (std::size_t start = 0, position = 0;; ++position) {
        const ListItem item = ReadItem(list, start);
        if (!CountKnownPacked(position, item.key)) {
            Add(position, list.substr(start, item.size), item.key);
        }
        if (item.last) {
            return;
        }
        start += item.size + 1;
    }
}

bool TopicAnswerTally::CountKnownPacked(std::size_t index, std::uint64_t key) {
    if (key == 0 || index >= m_positions.size() || m_positions[index].slotKeys.empty()) {
        return false;
    }
    Position& position = m_positions[index];
    const std::size_t slot = SlotOf(key, position.slotKeys.size() - 1);
    if (position.slotKeys[slot] != key) {
        return false;
    }
    ++position.items[position.slotItems[slot]].times;
    return true;
}

void TopicAnswerTally::Add(std::size_t index, std::string_view item, std::uint64_t key) {
    if (index == m_positions.size()) {
        m_positions.emplace_back();
    }
    if (key == 0) {
        AddLong(m_positions[index], item);
    } else {
        AddPacked(m_positions[index], item, key);
    }
}

void TopicAnswerTally::AddLong(Position& position, std::string_view item) {
    if (const auto found = position.longItems.find(item); found != position.longItems.end()) {
        ++position.items[found->second].times;
        return;
    }
    position.longItems.emplace(item, position.items.size());
    position.items.push_back({std::string(item), 1});
    ++m_distinctItems;
}

void TopicAnswerTally::AddPacked(Position& position, std::string_view item, std::uint64_t key) {
    if (position.slotKeys.empty()) {
        GrowSlots(position);
    }
    const std::size_t mask = position.slotKeys.size() - 1;
    std::size_t slot = SlotOf(key, mask);
    for (; position.slotKeys[slot] != 0; slot = (slot + 1) & mask) {
        if (position.slotKeys[slot] == key) {
            ++position.items[position.slotItems[slot]].times;
            return;
        }
    }
    position.slotKeys[slot] = key;
    position.slotItems[slot] = static_cast<std::uint32_t>(position.items.size());
    position.items.push_back({std::string(item), 1});
    ++m_distinctItems;
    // At most half the slots in use keeps the probes short.
    if (++position.packedItems * 2 > position.slotKeys.size()) {
        GrowSlots(position);
    }
}

void TopicAnswerTally::GrowSlots(Position& position) {
    const std::size_t size = std::max<std::size_t>(InitialSlots, position.slotKeys.size() * 2);
    std::vector<std::uint64_t> keys(size, 0);
    std::vector<std::uint32_t> items(size, 0);
    for (std::size_t old = 0; old < position.slotKeys.size(); ++old) {
        if (position.slotKeys[old] == 0) {
            continue;
        }
        std::size_t slot = SlotOf(position.slotKeys[old], size - 1);
        while (keys[slot] != 0) {
            slot = (slot + 1) & (size - 1);
        }
        keys[slot] = position.slotKeys[old];
        items[slot] = position.slotItems[old];
    }
    position.slotKeys = std::move(keys);
    position.slotItems = std::move(items);
}

const std::vector<TallyItem>& TopicAnswerTally::ItemsAt(std::size_t position) const {
    static const std::vector<TallyItem> none;
    return position < m_positions.size() ? m_positions[position].items : none;
}

std::shared_ptr<const TopicAnswerTally> ReadTopicAnswerTally(TSqliteConnection& connection,
                                                             std::int64_t topicId) {
    const TChangeStamp stamp = connection.ChangeStamp();
    if (auto cached = Cache().Find(stamp, topicId)) {
        return cached;
    }
    auto tally = std::make_shared<TopicAnswerTally>();
    AddStoredLists(connection, topicId, *tally);
    if (tally->DistinctItems() <= MaxCachedItems) {
        Cache().Keep(stamp, topicId, tally);
    }
    return tally;
}

}  // namespace core

#pragma once
// One complete state of the web site: the active topics with their pages and answer keys, the topic
// list pages and when the next topic opens or closes. A snapshot never changes once published; a
// change makes a new one beside it, swapped in as a whole, and every request keeps the snapshot it
// started with until it ends, so none sees half a rebuild and none waits for one.

#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "web/DecoratedPage.h"
#include "web/Topic.h"

namespace web {

struct TSiteSnapshot {
    // The topics open now, newest first: Topics[n] is "Topic-n.htm" and carries n as its Index.
    std::vector<TTopic> Topics;
    // Active topics not open now: before their start or after their end. Their pages are built
    // already, so opening one needs no database read.
    std::vector<TTopic> Unlisted;
    int PageCount = 0;  // pages of the topic list (0 when no topic is open)
    // The moment the next topic opens or closes; the largest time_t when none will.
    std::time_t NextTransition = std::numeric_limits<std::time_t>::max();
    // The change counter of the database the snapshot was read at.
    std::int64_t Version = 0;

    // Filled by the request handler before the snapshot is published: Topics[n]'s page at n, and
    // list page p at p - 1 (always at least one).
    std::vector<TDecoratedPage> TopicPages;
    std::vector<TDecoratedPage> ListPages;
    TDecoratedPage AboutPage;
    TDecoratedPage HelpPage;

    // The open or unlisted topic with this TopicID, or nullptr.
    const TTopic* Find(std::int64_t topicId) const {
        for (const auto* group : {&Topics, &Unlisted}) {
            for (const TTopic& topic : *group) {
                if (topic.TopicID == topicId) {
                    return &topic;
                }
            }
        }
        return nullptr;
    }
};

using TSnapshotPtr = std::shared_ptr<const TSiteSnapshot>;

// The snapshot served now. A mutex, not std::atomic<std::shared_ptr>: GCC 12's atomic shared_ptr
// releases its lock in load() with relaxed order, so a load and the next store race on the raw
// pointer (ThreadSanitizer shows it). The lock is held only to copy the pointer.
class TSnapshotSlot {
public:
    explicit TSnapshotSlot(TSnapshotPtr snapshot) : m_snapshot(std::move(snapshot)) {}
    TSnapshotPtr load() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_snapshot;
    }
    void store(TSnapshotPtr snapshot) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_snapshot.swap(snapshot);
        }
        // The old snapshot, if this was its last holder, is freed here, outside the lock.
    }

private:
    mutable std::mutex m_lock;
    TSnapshotPtr m_snapshot;
};

}  // namespace web

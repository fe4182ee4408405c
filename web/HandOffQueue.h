#pragma once
// A bounded queue that hands work from one thread to another: the producer waits while it is
// full, the consumer while it is empty. Either side can end it: the producer by Finish (the
// consumer still gets what was queued), the consumer by Close (the producer's next Push fails).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace web {

template <typename T>
class THandOffQueue {
public:
    explicit THandOffQueue(std::size_t capacity) : m_capacity(capacity == 0 ? 1 : capacity) {}

    // Waits for room; false when the consumer has closed the queue (the item is dropped).
    bool Push(T item) {
        std::unique_lock lock(m_mutex);
        if (!m_closed && m_items.size() >= m_capacity) {
            m_producerWaiting = true;
            m_notFull.wait(lock, [this] { return m_closed || m_items.size() < m_capacity; });
            m_producerWaiting = false;
        }
        if (m_closed) {
            return false;
        }
        m_items.push_back(std::move(item));
        if (m_consumerWaiting) {
            m_notEmpty.notify_one();
        }
        return true;
    }

    // Waits for an item; nullopt once the producer has finished and all items are taken, or once
    // the queue is closed.
    std::optional<T> Pop() {
        std::unique_lock lock(m_mutex);
        if (!m_closed && !m_finished && m_items.empty()) {
            m_consumerWaiting = true;
            m_notEmpty.wait(lock, [this] { return m_closed || m_finished || !m_items.empty(); });
            m_consumerWaiting = false;
        }
        if (m_closed || m_items.empty()) {
            return std::nullopt;
        }
        T item = std::move(m_items.front());
        m_items.pop_front();
        // A waiting producer is woken once half the queue is free, not for every item taken:
        // each wake-up is a system call and a switch of threads.
        if (m_producerWaiting && m_items.size() <= m_capacity / 2) {
            m_notFull.notify_one();
        }
        return item;
    }

    // No more items will come.
    void Finish() {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_notEmpty.notify_all();
    }

    // No more items will be taken; what is queued is dropped.
    void Close() {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_items.clear();
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

private:
    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::deque<T> m_items;
    bool m_consumerWaiting = false;
    bool m_producerWaiting = false;
    bool m_finished = false;
    bool m_closed = false;
};

}  // namespace web

/*
 * Runs submitted tasks on threads started on demand up to a bound, all sharing one mutex-guarded
 * queue. Submit either wakes a waiting worker or starts another. Each worker takes tasks until
 * stopping is set and the queue is empty. Shutdown sets the flag, wakes every worker and joins
 * them.
 */
#include "web/http/WorkerPool.h"

namespace web {

WorkerPool::WorkerPool(std::size_t maxThreads) : m_maxThreads(maxThreads == 0 ? 1 : maxThreads) {}

WorkerPool::~WorkerPool() {
    Shutdown();
}

bool WorkerPool::Submit(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) {
        return false;
    }
    m_tasks.push_back(std::move(task));
    // Wake instead of starting a thread when idle workers cover the queue or the bound is reached;
    // with bound 2, two threads and none idle, the task waits queued.
    if (m_idle >= m_tasks.size() || m_threads.size() >= m_maxThreads) {
        m_wake.notify_one();
    } else {
        m_threads.emplace_back([this] { Run(); });
    }
    return true;
}

void WorkerPool::Shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        // Taking the threads out under the lock makes a second Shutdown join nothing.
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

std::size_t WorkerPool::ThreadCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads.size();
}

void WorkerPool::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Counts this worker as waiting, so Submit can tell whether a new thread is needed.
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        --m_idle;
        if (m_tasks.empty()) {
            return;  // stopping, and the queue is drained
        }
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // Unlocked while the task runs, so Submit and other workers are not held up.
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace web

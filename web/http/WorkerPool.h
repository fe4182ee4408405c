#pragma once
// A bounded pool of threads for work that may block (a post waits for the request lock and a
// database commit). Threads are started on demand up to the bound; further tasks wait in a queue.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace web {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t maxThreads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the task; false once Shutdown() has begun. A task must not throw.
    bool Submit(std::function<void()> task);
    // Runs every task already queued, then joins the threads. Safe to call more than once.
    void Shutdown();
    std::size_t ThreadCount() const;

private:
    void Run();

    const std::size_t m_maxThreads;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

}  // namespace web

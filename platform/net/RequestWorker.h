// A worker thread for a platform service's requests: jobs run one at a time in the order
// posted. Closing gives the jobs already posted a grace period to finish, then raises the stop
// flag that ends a transfer in flight and drops what is left.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class RequestWorker {
public:
    using Job = std::function<void(const std::atomic<bool>& stop)>;

    explicit RequestWorker(std::chrono::milliseconds closingGrace);
    // Close().
    ~RequestWorker();
    RequestWorker(const RequestWorker&) = delete;
    RequestWorker& operator=(const RequestWorker&) = delete;

    // Any thread; the thread starts with the first job. Ignored once closing.
    void Post(Job job);
    // Waits up to the grace period for the posted jobs, then stops the rest and joins.
    // Returns how many posted jobs never finished.
    size_t Close();
    // Blocks until every posted job has finished or `timeout` passes; true when idle (tests).
    bool WaitIdle(std::chrono::milliseconds timeout);

private:
    void Run();

    const std::chrono::milliseconds _closingGrace;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Job> _jobs;
    bool _busy = false;
    bool _closing = false;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

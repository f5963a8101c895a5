/*
 * Runs posted jobs one after another on a single thread. Post queues a job under the mutex and
 * wakes Run, which takes it out, runs it unlocked and signals _idle once the queue is empty;
 * WaitIdle and Close wait for that signal.
 */
#include "platform/net/RequestWorker.h"

RequestWorker::RequestWorker(std::chrono::milliseconds closingGrace)
    : _closingGrace(closingGrace) {}

RequestWorker::~RequestWorker() { Close(); }

void RequestWorker::Post(Job job) {
    {
        std::lock_guard lock(_mutex);
        if (_closing) return;
        _jobs.push_back(std::move(job));
        if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
    }
    _wake.notify_one();
}

size_t RequestWorker::Close() {
    size_t unfinished = 0;
    {
        std::unique_lock lock(_mutex);
        _closing = true;
        _wake.notify_all();
        _idle.wait_for(lock, _closingGrace, [&] { return _jobs.empty() && !_busy; });
        // One job running and two queued when the grace ends give 3.
        unfinished = _jobs.size() + (_busy ? 1 : 0);
        _jobs.clear();
        _stop = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
    return unfinished;
}

bool RequestWorker::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    return _idle.wait_for(lock, timeout, [&] { return _jobs.empty() && !_busy; });
}

void RequestWorker::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [&] { return _stop || !_jobs.empty() || (_closing && !_busy); });
        if (_stop || _jobs.empty()) return;
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        // Marks the job that has left the queue, so an empty queue alone does not pass for idle.
        _busy = true;
        lock.unlock();
        job(_stop);
        lock.lock();
        _busy = false;
        if (_jobs.empty()) _idle.notify_all();
    }
}

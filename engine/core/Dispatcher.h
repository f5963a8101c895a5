// Hands work from other threads (an ads network's events, a fetch's completion) to the main
// thread, where the frame loop runs it at the start of the next frame.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class Dispatcher {
public:
    // Any thread.
    void Post(std::function<void()> work);
    // The thread that made the dispatcher (its engine's) only: runs everything posted before the
    // call; work posted meanwhile waits a frame.
    void Drain();
    size_t Pending() const;

private:
    std::thread::id _owner = std::this_thread::get_id();
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _queue;
};

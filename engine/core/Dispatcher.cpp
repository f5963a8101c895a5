/*
 * Queues work under a mutex and runs it in posting order on the owning thread.
 */
#include "engine/core/Dispatcher.h"

#include "engine/core/Assert.h"

void Dispatcher::Post(std::function<void()> work) {
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(work));
}

void Dispatcher::Drain() {
    SF_ASSERT(std::this_thread::get_id() == _owner, "the dispatcher drains on its own thread");
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        // Taking the whole queue lets work run unlocked, so a job may itself call Post.
        batch.swap(_queue);
    }
    for (auto& work : batch) work();
}

size_t Dispatcher::Pending() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

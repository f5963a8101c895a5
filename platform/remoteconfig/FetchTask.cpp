/*
 * Implements a one-shot result whose copies point at one mutex-guarded State. Complete, Fault and
 * Cancel all go through End, which moves the status away from Running once, wakes the threads
 * blocked in Wait and then runs the stored continuations.
 */
#include "platform/remoteconfig/FetchTask.h"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

struct FetchTask::State {
    mutable std::mutex mutex;
    std::condition_variable ended;
    TaskStatus status = TaskStatus::Running;
    std::string error;
    std::vector<std::function<void(const FetchTask&)>> continuations;
};

FetchTask::FetchTask() : _state(std::make_shared<State>()) {}

TaskStatus FetchTask::Status() const {
    std::lock_guard lock(_state->mutex);
    return _state->status;
}

std::string FetchTask::Error() const {
    std::lock_guard lock(_state->mutex);
    return _state->error;
}

// The status check and the push share one lock, so an ending cannot slip in between: the
// continuation is either stored in time for End to take it, or run here.
void FetchTask::ContinueWith(std::function<void(const FetchTask&)> continuation) const {
    {
        std::lock_guard lock(_state->mutex);
        if (_state->status == TaskStatus::Running) {
            _state->continuations.push_back(std::move(continuation));
            return;
        }
    }
    continuation(*this);
}

bool FetchTask::Wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_state->mutex);
    // The predicate lets a task that has already ended return at once and ignores spurious
    // wake-ups; false means the timeout passed while it was still running.
    return _state->ended.wait_for(lock, timeout,
                                  [&] { return _state->status != TaskStatus::Running; });
}

bool FetchTask::Complete() { return End(TaskStatus::RanToCompletion, {}); }
bool FetchTask::Fault(std::string error) { return End(TaskStatus::Faulted, std::move(error)); }
bool FetchTask::Cancel() { return End(TaskStatus::Canceled, {}); }

bool FetchTask::End(TaskStatus status, std::string error) {
    std::vector<std::function<void(const FetchTask&)>> continuations;
    {
        std::lock_guard lock(_state->mutex);
        if (_state->status != TaskStatus::Running) return false;
        _state->status = status;
        _state->error = std::move(error);
        // Taken out under the same lock that sets the status, so each continuation runs once, in
        // the order they were added.
        continuations.swap(_state->continuations);
    }
    // Waiters are woken before the continuations run, so a return from Wait does not mean that the
    // continuations have finished.
    _state->ended.notify_all();
    // Outside the lock: a continuation may read the task.
    for (auto& continuation : continuations) continuation(*this);
    return true;
}

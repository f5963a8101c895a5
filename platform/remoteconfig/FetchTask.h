// The asynchronous result of a remote-configuration fetch: it ends once, completed, faulted or
// cancelled, and runs its continuations on whichever thread ends it. Copies share one state.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

class FetchTask {
public:
    // A running task; the service keeps a copy and ends it.
    FetchTask();

    TaskStatus Status() const;
    // Ended in any way.
    bool IsCompleted() const { return Status() != TaskStatus::Running; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    // Why a faulted task failed; empty otherwise.
    std::string Error() const;

    // Runs `continuation` once the task has ended, however it ended: on the thread that ends
    // it, or at once on the calling thread when it already has.
    void ContinueWith(std::function<void(const FetchTask&)> continuation) const;
    // Blocks until the task ends or `timeout` passes; true when it has ended.
    bool Wait(std::chrono::milliseconds timeout) const;

    // The producer's side. Only the first ending counts; later ones return false.
    bool Complete();
    bool Fault(std::string error);
    bool Cancel();

private:
    struct State;
    bool End(TaskStatus status, std::string error);

    std::shared_ptr<State> _state;
};

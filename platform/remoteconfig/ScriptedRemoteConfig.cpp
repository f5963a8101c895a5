/*
 * Plays a remote-config service from scripts. FetchAsync queues a task with the script in force at
 * that moment; EndFetch takes the oldest entry, publishes its status and any values, then ends its
 * task; ActivateFetched puts those values in force, where GetValue finds them ahead of the
 * defaults. Nothing ends by itself, so a test calls EndFetch once per fetch. A mutex guards the
 * shared fields, so the ending may come from another thread.
 */
#include "platform/remoteconfig/ScriptedRemoteConfig.h"

#include <thread>
#include <utility>

void ScriptedRemoteConfig::SetScript(FetchScript script) {
    std::lock_guard lock(_mutex);
    _script = std::move(script);
}

void ScriptedRemoteConfig::SetActiveValue(const std::string& key, double value) {
    std::lock_guard lock(_mutex);
    _active[key] = value;
}

bool ScriptedRemoteConfig::EndFetch() {
    // Moved out of the queue so that the task ends after the lock is released: std::mutex is not
    // recursive, and a continuation run by the ending task would deadlock if it asked for the
    // status here.
    Running running;
    {
        std::lock_guard lock(_mutex);
        if (_running.empty()) return false;
        running = std::move(_running.front());
        _running.pop_front();
        const FetchScript& s = running.script;
        _status = s.status;
        _reason = s.reason;
        _throttledUntil = s.throttledUntil;
        // Any other status leaves the values of an earlier success waiting, still open to
        // activation.
        if (s.status == LastFetchStatus::Success) {
            _fetched = s.values;
            _hasFetched = true;
        }
    }
    switch (running.script.taskEnd) {
    case TaskStatus::Running: break; // scripted to hang: the task never ends
    case TaskStatus::RanToCompletion: running.task.Complete(); break;
    case TaskStatus::Faulted: running.task.Fault("scripted failure"); break;
    case TaskStatus::Canceled: running.task.Cancel(); break;
    }
    return true;
}

bool ScriptedRemoteConfig::EndFetchOnOtherThread() {
    bool ended = false;
    std::thread([&] { ended = EndFetch(); }).join();
    return ended;
}

std::vector<std::map<std::string, double>> ScriptedRemoteConfig::DefaultsSet() const {
    std::lock_guard lock(_mutex);
    return _defaultsSet;
}

std::vector<std::chrono::seconds> ScriptedRemoteConfig::FetchesStarted() const {
    std::lock_guard lock(_mutex);
    return _fetchesStarted;
}

int ScriptedRemoteConfig::Activations() const {
    std::lock_guard lock(_mutex);
    return _activations;
}

void ScriptedRemoteConfig::SetDefaults(const std::map<std::string, double>& defaults) {
    std::lock_guard lock(_mutex);
    _defaults = defaults;
    _defaultsSet.push_back(defaults);
}

double ScriptedRemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(_mutex);
    if (auto it = _active.find(key); it != _active.end()) return it->second;
    if (auto it = _defaults.find(key); it != _defaults.end()) return it->second;
    return 0;
}

FetchTask ScriptedRemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration) {
    std::lock_guard lock(_mutex);
    FetchTask task;
    _fetchesStarted.push_back(cacheExpiration);
    _status = LastFetchStatus::Pending;
    _reason = FetchFailureReason::None;
    // The script is copied in, so a later SetScript does not change how this fetch ends.
    _running.push_back({task, _script});
    return task;
}

LastFetchStatus ScriptedRemoteConfig::GetLastFetchStatus() const {
    std::lock_guard lock(_mutex);
    return _status;
}

FetchFailureReason ScriptedRemoteConfig::GetLastFetchFailureReason() const {
    std::lock_guard lock(_mutex);
    return _reason;
}

RemoteConfigClock::time_point ScriptedRemoteConfig::GetThrottledEndTime() const {
    std::lock_guard lock(_mutex);
    return _throttledUntil;
}

bool ScriptedRemoteConfig::ActivateFetched() {
    std::lock_guard lock(_mutex);
    ++_activations;
    if (!_hasFetched) return false;
    _active = _fetched;
    // Spent: activating again before another successful fetch returns false, though it still
    // counts in _activations.
    _hasFetched = false;
    return true;
}

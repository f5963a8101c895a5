/*
 * Answers fetch requests either at once on the caller's thread or through a queue served by one
 * worker thread. Downloaded values wait in _fetched until ActivateFetched moves them to _active,
 * which GetValue reads ahead of _defaults. _mutex guards these maps, the queue, the status and the
 * throttle time, while _setup is const and read without it. Tasks are ended only after the lock is
 * released, because ending one runs its continuations on the same thread and they may call back
 * into the service.
 */
#include "platform/remoteconfig/LocalRemoteConfig.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "platform/net/Http.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace {
using Values = std::map<std::string, double>;

// Remote values follow a moved address a few times (to the web only) and a stopping game must
// not wait on a silent server, so the stop flag is looked at every few milliseconds.
HttpAnswer Download(const LocalRemoteConfigSetup& setup, const std::atomic<bool>& stopping) {
    return Http::Send({.url = setup.url,
                       .headers = {"Accept: application/json"},
                       .timeout = setup.timeout,
                       .maxAnswerBytes = setup.maxBodyBytes,
                       .userAgent = "sawfling-remote-config",
                       .maxRedirects = 3,
                       .stopCheck = std::chrono::milliseconds(20)},
                      stopping);
}
} // namespace

LocalRemoteConfig::LocalRemoteConfig(LocalRemoteConfigSetup setup) : _setup(std::move(setup)) {
    RestoreKept();
}

LocalRemoteConfig::~LocalRemoteConfig() {
    std::deque<FetchTask> waiting;
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex although it is atomic: otherwise the worker could test its wait
        // condition, miss the notification and sleep on, and the join below would hang.
        _stopping = true;
        waiting.swap(_queue);
    }
    _wake.notify_all();
    // The worker exists only if some fetch was queued. It uses this object's members, so it has to
    // end before they are destroyed; a running download notices _stopping and gives up.
    if (_worker.joinable()) _worker.join();
    for (FetchTask& task : waiting) task.Cancel();
}

void LocalRemoteConfig::SetDefaults(const std::map<std::string, double>& defaults) {
    std::lock_guard lock(_mutex);
    _defaults = defaults;
}

double LocalRemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(_mutex);
    if (auto it = _active.find(key); it != _active.end()) return it->second;
    if (auto it = _defaults.find(key); it != _defaults.end()) return it->second;
    return 0;
}

FetchTask LocalRemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration) {
    FetchTask task;
    std::string failure;
    {
        std::lock_guard lock(_mutex);
        auto now = std::chrono::steady_clock::now();
        // Checked before the throttle, so a recent success still answers during one: with an
        // expiration of 3600 s and a success 600 s ago, the task completes without a download. The
        // age is measured on the steady clock, which changes to the wall clock do not affect.
        if (cacheExpiration.count() > 0 && _lastSuccess && now - *_lastSuccess < cacheExpiration) {
            _status = LastFetchStatus::Success;
            _reason = FetchFailureReason::None;
        } else if (RemoteConfigClock::now() < _throttledUntil) {
            // Leaves _throttledUntil as it is, so asking again during a throttle does not lengthen
            // it.
            failure = "throttled until " + RemoteConfigs::FormatTime(_throttledUntil);
            RecordFailure(FetchFailureReason::Throttled, failure);
        } else if (_setup.url.empty()) {
            failure = "no remote config address is set";
            RecordFailure(FetchFailureReason::Error, failure);
        } else if (!Http::IsWebAddress(_setup.url)) {
            failure = "only http and https addresses are allowed";
            RecordFailure(FetchFailureReason::Error, failure);
        } else {
            _status = LastFetchStatus::Pending;
            _reason = FetchFailureReason::None;
            // The queue holds a copy that shares its state with the returned task, so the caller
            // sees the ending the worker gives it.
            _queue.push_back(task);
            // Started by the first fetch that needs the network and kept for later ones. The new
            // thread blocks on _mutex until this scope releases it, then finds the task already
            // queued.
            if (!_worker.joinable()) _worker = std::thread([this] { WorkerLoop(); });
            _wake.notify_one();
            return task;
        }
    }
    // Answered without the network, on the caller's thread.
    if (failure.empty())
        task.Complete();
    else
        task.Fault(failure);
    return task;
}

LastFetchStatus LocalRemoteConfig::GetLastFetchStatus() const {
    std::lock_guard lock(_mutex);
    return _status;
}

FetchFailureReason LocalRemoteConfig::GetLastFetchFailureReason() const {
    std::lock_guard lock(_mutex);
    return _reason;
}

RemoteConfigClock::time_point LocalRemoteConfig::GetThrottledEndTime() const {
    std::lock_guard lock(_mutex);
    return _throttledUntil;
}

bool LocalRemoteConfig::ActivateFetched() {
    Values active;
    {
        std::lock_guard lock(_mutex);
        if (!_fetched) return false;
        // Replaces the whole map instead of merging: a key absent from the new document falls back
        // to its default, even if it was active before.
        _active = std::move(*_fetched);
        _fetched.reset();
        // A copy, so that the store is written without holding _mutex and readers on other threads
        // are not kept waiting.
        active = _active;
    }
    Keep(active);
    return true;
}

void LocalRemoteConfig::WorkerLoop() {
    for (;;) {
        FetchTask task;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
            // Stopping wins over queued work; the destructor has taken the queue and cancels those
            // tasks itself.
            if (_stopping) return;
            task = _queue.front();
            _queue.pop_front();
        }
        // Runs with the lock released, one download at a time in request order.
        RunFetch(std::move(task));
    }
}

void LocalRemoteConfig::RunFetch(FetchTask task) {
    // No lock is held during the transfer, so GetValue and further FetchAsync calls go on
    // meanwhile.
    HttpAnswer t = Download(_setup, _stopping);

    // Only a stopping service gets here; the task ends cancelled, not faulted, and nothing is
    // logged.
    if (t.stopped) {
        {
            std::lock_guard lock(_mutex);
            _status = LastFetchStatus::Failure;
            _reason = FetchFailureReason::Error;
        }
        task.Cancel();
        return;
    }
    std::string failure;
    auto reason = FetchFailureReason::Error;
    {
        std::lock_guard lock(_mutex);
        if (!t.transferred) {
            // Too large an answer, or the transfer's error, in the exchange's words.
            failure = t.error;
        } else if (t.status == 429) {
            // With the default setup, a Retry-After of 120 s throttles for 120 s, none for 60 s,
            // and one of 172800 s is cut to 86400 s.
            auto wait = t.retryAfter.count() > 0 ? t.retryAfter : _setup.throttleWithoutRetryAfter;
            // A huge Retry-After must not overflow the clock, nor silence fetches for good.
            wait = std::min(wait, _setup.longestThrottle);
            _throttledUntil = RemoteConfigClock::now() + wait;
            failure = "throttled until " + RemoteConfigs::FormatTime(_throttledUntil);
            reason = FetchFailureReason::Throttled;
        } else if (t.status < 200 || t.status >= 300) {
            failure = "HTTP status " + std::to_string(t.status);
        } else if (RemoteConfigDocument doc = ParseRemoteConfigDocument(t.body, _setup.ranges);
                   !doc.values) {
            failure = doc.error;
        } else {
            // Values still waiting from an earlier fetch are replaced, so activation takes the
            // latest document. The values in force do not change here.
            _fetched = std::move(*doc.values);
            _lastSuccess = std::chrono::steady_clock::now();
            _status = LastFetchStatus::Success;
            _reason = FetchFailureReason::None;
        }
        if (!failure.empty()) RecordFailure(reason, failure);
    }
    if (failure.empty())
        task.Complete();
    else
        task.Fault(failure);
}

// Expects the caller to hold _mutex, since it writes the status and the reason without locking.
void LocalRemoteConfig::RecordFailure(FetchFailureReason reason, const std::string& why) {
    _status = LastFetchStatus::Failure;
    _reason = reason;
    // The address is left out: it may carry an access token.
    Log::Info("Remote config fetch failed: " + why);
}

// The kept values, written as they were activated: the store's own text, never parsed by
// anyone else, so anything in it that is not a finite number is damage and is left out.
void LocalRemoteConfig::RestoreKept() {
    if (!_setup.keptIn || !_setup.keptIn->HasKey(KEPT_VALUES_KEY)) return;
    const std::string text = _setup.keptIn->GetString(KEPT_VALUES_KEY);
    // Text that does not parse gives a discarded value, which is not an object either, so the one
    // check below covers both cases.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
        Log::Warning("Remote config: the kept values are not a JSON object; ignored");
        return;
    }
    Values kept;
    for (auto& [key, value] : doc.items()) {
        // NAN stands for anything that is not a number, so a single test drops both kinds. Unlike
        // a downloaded document, one bad entry costs only itself: {"a": 45, "b": "x"} restores a.
        double number = value.is_number() ? value.get<double>() : NAN;
        if (!std::isfinite(number)) {
            Log::Warning("Remote config: the kept value of \"" + key +
                         "\" is not a finite number; ignored");
            continue;
        }
        kept[key] = number;
    }
    std::lock_guard lock(_mutex);
    _active = std::move(kept);
}

// Called without _mutex, on the thread that activates. The stored text is rewritten whole, so keys
// no longer active disappear from it.
void LocalRemoteConfig::Keep(const Values& active) {
    if (!_setup.keptIn) return;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : active) doc[key] = value;
    _setup.keptIn->SetString(KEPT_VALUES_KEY, doc.dump());
}

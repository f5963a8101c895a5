// The program's remote configuration: fetches a JSON object of numbers, such as
// {"InterstitialWaitingTime": 45}, over HTTP(S) on a worker thread of its own. A failed fetch
// of any kind keeps the values in force; a 429 answer throttles fetches for its Retry-After.
// Given a preference store, it keeps the values it activated there, and a later run starts
// with them in force.
#pragma once

#include "platform/remoteconfig/RemoteConfigDocument.h"
#include "platform/remoteconfig/RemoteConfigService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

class PrefsStore;

struct LocalRemoteConfigSetup {
    // The document's http or https address; empty: every fetch fails and the defaults stay.
    std::string url;
    // The whole transfer, connecting included.
    std::chrono::milliseconds timeout{10'000};
    // A longer body fails the fetch; the transfer stops as soon as it passes the limit.
    size_t maxBodyBytes = 64 * 1024;
    // A 429 without a usable Retry-After throttles this long.
    std::chrono::seconds throttleWithoutRetryAfter{60};
    // A longer Retry-After is cut to this.
    std::chrono::seconds longestThrottle{24 * 60 * 60};
    // A fetched value outside its key's range fails the fetch, and the values in force stay.
    RemoteValueRanges ranges{};
    // Keeps the activated values across runs (not owned; it must outlive the service). The
    // store serves one thread, so ActivateFetched then runs on that thread only.
    PrefsStore* keptIn = nullptr;
};

class LocalRemoteConfig final : public RemoteConfigService {
public:
    // The preference key of the kept values: a JSON object of numbers.
    static constexpr std::string_view KEPT_VALUES_KEY = "REMOTE_CONFIG_ACTIVATED";

    // Values kept by an earlier run are in force from here on; a kept value that is not a
    // finite number is left out with a warning.
    explicit LocalRemoteConfig(LocalRemoteConfigSetup setup);
    // Stops a transfer in flight and ends the tasks still waiting as cancelled.
    ~LocalRemoteConfig() override;
    LocalRemoteConfig(const LocalRemoteConfig&) = delete;
    LocalRemoteConfig& operator=(const LocalRemoteConfig&) = delete;

    void SetDefaults(const std::map<std::string, double>& defaults) override;
    double GetValue(const std::string& key) const override;
    FetchTask FetchAsync(std::chrono::seconds cacheExpiration) override;
    LastFetchStatus GetLastFetchStatus() const override;
    FetchFailureReason GetLastFetchFailureReason() const override;
    RemoteConfigClock::time_point GetThrottledEndTime() const override;
    bool ActivateFetched() override;

private:
    void WorkerLoop();
    void RunFetch(FetchTask task);
    // Records a failure; the caller ends the task after releasing the lock.
    void RecordFailure(FetchFailureReason reason, const std::string& why);
    void RestoreKept();
    void Keep(const std::map<std::string, double>& active);

    const LocalRemoteConfigSetup _setup;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::map<std::string, double> _defaults;
    std::map<std::string, double> _active;
    std::optional<std::map<std::string, double>> _fetched; // waiting for activation
    LastFetchStatus _status = LastFetchStatus::NoFetchYet;
    FetchFailureReason _reason = FetchFailureReason::None;
    RemoteConfigClock::time_point _throttledUntil{};
    std::optional<std::chrono::steady_clock::time_point> _lastSuccess;
    std::deque<FetchTask> _queue;
    std::thread _worker;
    std::atomic<bool> _stopping{false};
};

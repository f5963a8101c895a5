// The remote-configuration double for tests: the test sets the values held, scripts how the
// next fetch ends (the task's outcome and the status apart, as a real service may report
// them) and ends it when it likes, on its own thread or another one.
#pragma once

#include "platform/remoteconfig/RemoteConfigService.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class ScriptedRemoteConfig final : public RemoteConfigService {
public:
    struct FetchScript {
        TaskStatus taskEnd = TaskStatus::RanToCompletion;
        LastFetchStatus status = LastFetchStatus::Success;
        FetchFailureReason reason = FetchFailureReason::None;
        std::map<std::string, double> values; // fetched; in force once activated
        RemoteConfigClock::time_point throttledUntil{};
    };

    // How fetches started from now on end.
    void SetScript(FetchScript script);
    // A value the service already holds, as if activated in an earlier run.
    void SetActiveValue(const std::string& key, double value);

    // Ends the oldest running fetch as scripted; false when none runs.
    bool EndFetch();
    // The same from a thread of its own, as a worker thread would; returns once it has ended.
    bool EndFetchOnOtherThread();

    // What the code under test asked for.
    std::vector<std::map<std::string, double>> DefaultsSet() const;
    std::vector<std::chrono::seconds> FetchesStarted() const;
    int Activations() const;

    void SetDefaults(const std::map<std::string, double>& defaults) override;
    double GetValue(const std::string& key) const override;
    FetchTask FetchAsync(std::chrono::seconds cacheExpiration) override;
    LastFetchStatus GetLastFetchStatus() const override;
    FetchFailureReason GetLastFetchFailureReason() const override;
    RemoteConfigClock::time_point GetThrottledEndTime() const override;
    bool ActivateFetched() override;

private:
    struct Running {
        FetchTask task;
        FetchScript script;
    };

    mutable std::mutex _mutex;
    FetchScript _script;
    std::map<std::string, double> _defaults;
    std::map<std::string, double> _active;
    std::map<std::string, double> _fetched;
    bool _hasFetched = false;
    LastFetchStatus _status = LastFetchStatus::NoFetchYet;
    FetchFailureReason _reason = FetchFailureReason::None;
    RemoteConfigClock::time_point _throttledUntil{};
    std::deque<Running> _running;
    std::vector<std::map<std::string, double>> _defaultsSet;
    std::vector<std::chrono::seconds> _fetchesStarted;
    int _activations = 0;
};

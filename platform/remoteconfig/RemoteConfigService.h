// The remote-configuration service: named numeric parameters with defaults, a fetch of fresh
// values as an asynchronous task, the last fetch's status and throttling, and activation of
// what was fetched. Game code reaches the process's service through RemoteConfigs::Current().
#pragma once

#include "platform/remoteconfig/FetchTask.h"

#include <chrono>
#include <map>
#include <string>

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FetchFailureReason { None, Error, Throttled };

using RemoteConfigClock = std::chrono::system_clock;

// Every operation may be called from any thread.
class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;

    // Values handed out for keys that have no activated value; replaces earlier defaults.
    virtual void SetDefaults(const std::map<std::string, double>& defaults) = 0;
    // The activated value for `key`, else its default, else 0.
    virtual double GetValue(const std::string& key) const = 0;
    // Fetches fresh values unless a successful fetch is younger than `cacheExpiration` (0: always
    // fetch). The task ends completed on success and faulted on failure; fetched values wait
    // for ActivateFetched.
    virtual FetchTask FetchAsync(std::chrono::seconds cacheExpiration) = 0;
    virtual LastFetchStatus GetLastFetchStatus() const = 0;
    // Why the last fetch failed; None unless the status is Failure.
    virtual FetchFailureReason GetLastFetchFailureReason() const = 0;
    // Fetches before this time fail as throttled without asking the server.
    virtual RemoteConfigClock::time_point GetThrottledEndTime() const = 0;
    // Makes the last fetched values the ones handed out; false when nothing new was fetched.
    virtual bool ActivateFetched() = 0;
};

namespace RemoteConfigs {
// The installed service; with none, a local service without an address, whose fetches fail
// so that the defaults stay.
RemoteConfigService& Current();
// Installs `service` (not owned; null uninstalls). The caller keeps it alive while installed.
void SetCurrent(RemoteConfigService* service);

// Installs a service for its own lifetime and puts the previous one back (tests, the app).
class Scope {
public:
    explicit Scope(RemoteConfigService& service);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    RemoteConfigService* _previous;
};

// A time as log lines write it: "2024-05-01 12:30:00 UTC".
std::string FormatTime(RemoteConfigClock::time_point time);
} // namespace RemoteConfigs

// The remote-configuration service: named numeric parameters with defaults, a fetch of fresh
// values as an asynchronous task, the last fetch's status and throttling, and activation of
// what was fetched. Game code reaches its engine's service through RemoteConfigs::Of(engine).
#pragma once

#include "engine/core/ServiceRegistry.h"
#include "platform/remoteconfig/FetchTask.h"

#include <chrono>
#include <map>
#include <string>

class Engine;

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
// The engine's service; with none, a local service without an address, whose fetches fail
// so that the defaults stay.
RemoteConfigService& Of(Engine& engine);
// Main thread. Makes `service` (not owned) the engine's. The caller keeps it alive longer
// than the engine.
void Install(Engine& engine, RemoteConfigService& service);

// A time as log lines write it: "2024-05-01 12:30:00 UTC".
std::string FormatTime(RemoteConfigClock::time_point time);
// Makes `service` the engine's for its own lifetime and puts the previous one back (tests). Made
// after the engine, so it ends first.
class Scope : public ServiceScope<RemoteConfigService> {
public:
    Scope(Engine& engine, RemoteConfigService& service);
};
} // namespace RemoteConfigs

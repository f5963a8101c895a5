#include "game/services/RemoteConfigDataStore.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/remoteconfig/RemoteConfigService.h"

#include <chrono>
#include <map>
#include <mutex>

// The fetch's completion may run on a worker thread. It is handed to the frame loop through the
// engine's dispatcher, so the whole handler, and the write of the value, runs on the frame-loop
// thread and the readers need no atomics. The continuation can outlive the store (the app
// closing mid-fetch), hence this shared, lockable target that the store clears on its way out.
struct RemoteConfigDataStore::CompletionTarget {
    std::mutex mutex;
    Dispatcher* dispatcher = nullptr; // null once the store is gone
    Ref<RemoteConfigDataStore> store; // read on the frame-loop thread only
};

RemoteConfigDataStore::RemoteConfigDataStore()
    : InterstitialWaitingTime{.PropertyName = "InterstitialWaitingTime", .Value = 30},
      _completionTarget(std::make_shared<CompletionTarget>()) {}

RemoteConfigDataStore::~RemoteConfigDataStore() { ForgetCompletion(); }

RemoteValueRanges RemoteConfigDataStore::AcceptedRanges() {
    constexpr double DAY_SECONDS = 24 * 60 * 60;
    return {{"InterstitialWaitingTime", {0, DAY_SECONDS}}};
}

void RemoteConfigDataStore::Start() {
    GetObject().GetScene().KeepOnSceneChange(GetObject());
    SetDefaults();
    ApplyValues();
    FetchValues();
}

void RemoteConfigDataStore::OnDestroy() { ForgetCompletion(); }

void RemoteConfigDataStore::ForgetCompletion() {
    std::lock_guard lock(_completionTarget->mutex);
    _completionTarget->dispatcher = nullptr;
}

void RemoteConfigDataStore::SetDefaults() {
    std::map<std::string, double> defaults{
        {InterstitialWaitingTime.PropertyName, InterstitialWaitingTime.Value}};
    RemoteConfigs::Of(GetEngine()).SetDefaults(defaults);
}

void RemoteConfigDataStore::ApplyValues() {
    InterstitialWaitingTime.Value = static_cast<float>(
        RemoteConfigs::Of(GetEngine()).GetValue(InterstitialWaitingTime.PropertyName));
}

void RemoteConfigDataStore::FetchValues() {
    {
        std::lock_guard lock(_completionTarget->mutex);
        _completionTarget->dispatcher = &GetEngine().GetDispatcher();
        _completionTarget->store = this;
    }
    FetchTask task = RemoteConfigs::Of(GetEngine()).FetchAsync(std::chrono::seconds(0));
    task.ContinueWith([target = _completionTarget](const FetchTask& ended) {
        std::lock_guard lock(target->mutex);
        if (target->dispatcher == nullptr) return;
        target->dispatcher->Post([target, ended] {
            if (RemoteConfigDataStore* store = target->store.Get())
                store->VersionFetchComplete(ended);
        });
    });
}

void RemoteConfigDataStore::VersionFetchComplete(const FetchTask& fetchTask) {
    if (fetchTask.IsCanceled())
        Log::Info("Fetch canceled.");
    else if (fetchTask.IsFaulted())
        Log::Info("Fetch encountered an error.");
    else if (fetchTask.IsCompleted())
        Log::Info("Fetch completed successfully!");

    RemoteConfigService& service = RemoteConfigs::Of(GetEngine());
    switch (service.GetLastFetchStatus()) {
    case LastFetchStatus::Success:
        Log::Info("Remote data loaded and ready.");
        service.ActivateFetched();
        ApplyValues();
        break;
    case LastFetchStatus::Failure:
        switch (service.GetLastFetchFailureReason()) {
        case FetchFailureReason::Throttled:
            Log::Info("Fetch throttled until " +
                      RemoteConfigs::FormatTime(service.GetThrottledEndTime()));
            break;
        case FetchFailureReason::Error: Log::Info("Fetch failed for unknown reason"); break;
        default: break;
        }
        break;
    case LastFetchStatus::Pending: Log::Info("Latest Fetch call still pending."); break;
    default: break;
    }
}

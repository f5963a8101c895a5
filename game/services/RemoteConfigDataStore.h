// The game's remotely tunable values, kept in step with the remote-configuration service: the
// default goes to the service, its value is applied at the first frame, one fresh fetch follows
// and a successful one is applied too. Survives scene changes.
#pragma once

#include "game/foundation/SingletonBehaviour.h"
#include "platform/remoteconfig/RemoteConfigDocument.h"

#include <memory>
#include <string>

class FetchTask;

class RemoteConfigDataStore : public SingletonBehaviour<RemoteConfigDataStore> {
public:
    // One remote parameter: its key at the service and the value in force.
    template <class T>
    struct RemoteConfigDataSet {
        std::string PropertyName;
        T Value{};
    };

    RemoteConfigDataStore();
    ~RemoteConfigDataStore() override;

    // What the store's parameters accept, for the service to check fetched values against: a
    // waiting time from 0 to a day (a float holds it; a negative one would not wait at all).
    static RemoteValueRanges AcceptedRanges();

    // Seconds between interstitials. Read and written on the frame-loop thread only: the fetch's
    // completion is handed to the frame loop before it applies anything.
    RemoteConfigDataSet<float> InterstitialWaitingTime;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    struct CompletionTarget;

    void SetDefaults();
    void ApplyValues();
    void FetchValues();
    void VersionFetchComplete(const FetchTask& fetchTask);
    // A fetch ending after this reaches nobody.
    void ForgetCompletion();

    // Shared with the fetch's continuation, which may outlive this store.
    std::shared_ptr<CompletionTarget> _completionTarget;
};
